#include "core/player/AudioSink.h"
#include "core/player/VolumeControl.h"
#include "support/SoundServer.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using TestSupport::amixer;

class VolumeControlTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_MASTER_LINE_OR_SKIP(); }
};

TEST_F(VolumeControlTest, VolumeAndMuteSetHereAreWhatAmixerReads) {
    VolumeControl mixer;
    mixer.setVolume(30);
    mixer.setMute(true);
    QString state = amixer({"get", "Master"});
    EXPECT_TRUE(state.contains("[30%]")) << state.toStdString();
    EXPECT_TRUE(state.contains("[off]")) << state.toStdString();
    EXPECT_EQ(mixer.Volume(), 30);
    EXPECT_TRUE(mixer.Mute());

    mixer.setVolume(100);
    mixer.setMute(false);
    state = amixer({"get", "Master"});
    EXPECT_TRUE(state.contains("[100%]")) << state.toStdString();
    EXPECT_TRUE(state.contains("[on]")) << state.toStdString();
}

TEST_F(VolumeControlTest, ChangesMadeOutsideAreRaisedAsEvents) {
    VolumeControl mixer;
    mixer.setVolume(50);
    mixer.setMute(false);
    QSignalSpy volumeSpy(&mixer, &VolumeControl::VolumeChanged);
    QSignalSpy muteSpy(&mixer, &VolumeControl::MuteChanged);

    amixer({"-q", "sset", "Master", "20%", "mute"});
    ASSERT_TRUE(volumeSpy.wait(5000) || volumeSpy.count() > 0);
    if (muteSpy.isEmpty()) {
        ASSERT_TRUE(muteSpy.wait(5000));
    }
    EXPECT_EQ(volumeSpy.last().at(0).toInt(), 20);
    EXPECT_NE(muteSpy.last().at(0).toInt(), 0);

    amixer({"-q", "sset", "Master", "unmute"});
    ASSERT_TRUE(muteSpy.wait(5000));
    EXPECT_EQ(muteSpy.last().at(0).toInt(), 0);
}

TEST_F(VolumeControlTest, VolumeSetByTheProgramRaisesNoEvent) {
    VolumeControl mixer;
    QSignalSpy volumeSpy(&mixer, &VolumeControl::VolumeChanged);
    mixer.setVolume(64);
    EXPECT_FALSE(volumeSpy.wait(300));
}

// ---- "CD": this program's own playback stream on the sound server ----

using TestSupport::ownSinkInputs;
using TestSupport::SinkInput;

// Plays a little silence, so that this process has a stream on the server.
std::unique_ptr<AudioSink> openStream() {
    auto sink = openAudioSink();
    std::vector<int16_t> silence(4410 * 2, 0);
    sink->write(silence.data(), 4410, [] { return false; });
    return sink;
}

// Waits until this process has one stream and `check` holds for it.
bool streamBecomes(const std::function<bool(const SinkInput&)>& check) {
    return QTest::qWaitFor([&] {
        const auto streams = ownSinkInputs();
        return streams.size() == 1 && check(streams.front());
    }, 5000);
}

TEST_F(VolumeControlTest, CdLineSetsThisProgramsStreamAndLeavesMasterAlone) {
    amixer({"-q", "sset", "Master", "70%", "unmute"});
    const auto stream = openStream();
    VolumeControl mixer;
    mixer.setMixerLine(VolumeControl::OwnPlaybackLine);
    ASSERT_TRUE(mixer.lineAvailable());
    mixer.setVolume(30);
    mixer.setMute(true);
    EXPECT_TRUE(streamBecomes([](const SinkInput& s) { return s.volumePercent == 30 && s.muted; }));
    EXPECT_EQ(mixer.Volume(), 30);
    EXPECT_TRUE(mixer.Mute());
    const QString master = amixer({"get", "Master"});
    EXPECT_TRUE(master.contains("[70%]") && master.contains("[on]")) << master.toStdString();
    mixer.setMute(false);
    EXPECT_TRUE(streamBecomes([](const SinkInput& s) { return s.volumePercent == 30 && !s.muted; }));
}

TEST_F(VolumeControlTest, AStreamStartedLaterTakesTheCdLevel) {
    VolumeControl mixer;
    mixer.setMixerLine(VolumeControl::OwnPlaybackLine);
    mixer.setVolume(40);
    const auto stream = openStream();
    EXPECT_TRUE(streamBecomes([](const SinkInput& s) { return s.volumePercent == 40 && !s.muted; }));
}

TEST_F(VolumeControlTest, CdStreamChangedOutsideIsRaised) {
    const auto stream = openStream();
    VolumeControl mixer;
    mixer.setMixerLine(VolumeControl::OwnPlaybackLine);
    mixer.setVolume(80);
    mixer.setMute(false);
    ASSERT_TRUE(streamBecomes([](const SinkInput& s) { return s.volumePercent == 80; }));
    QSignalSpy volumeSpy(&mixer, &VolumeControl::VolumeChanged);
    QSignalSpy muteSpy(&mixer, &VolumeControl::MuteChanged);
    const QString index = QString::number(ownSinkInputs().front().index);
    ASSERT_TRUE(TestSupport::pactl({"set-sink-input-volume", index, "25%"}));
    ASSERT_TRUE(volumeSpy.wait(5000));
    EXPECT_EQ(volumeSpy.last().at(0).toInt(), 25);
    ASSERT_TRUE(TestSupport::pactl({"set-sink-input-mute", index, "1"}));
    ASSERT_TRUE(muteSpy.wait(5000));
    EXPECT_NE(muteSpy.last().at(0).toInt(), 0);
    EXPECT_EQ(mixer.Volume(), 25);
}

}  // namespace

TEST(VolumeControlWithoutMixer, MissingLineOrDeviceDoesNothing) {
    const struct {
        QString device;
        int line;
    } cases[] = {{"no-such-device", 0}, {"default", 99}, {"default", -1}};
    for (const auto& c : cases) {
        VolumeControl mixer(nullptr, c.device);
        mixer.setMixerLine(c.line);
        EXPECT_FALSE(mixer.lineAvailable());
        mixer.setVolume(40);
        mixer.setMute(true);
        EXPECT_EQ(mixer.Volume(), 0);
        EXPECT_FALSE(mixer.Mute());
    }
    EXPECT_EQ(VolumeControl::lineName(0), "Master");
    EXPECT_EQ(VolumeControl::lineName(4), "CD");
}
