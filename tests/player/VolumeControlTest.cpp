/*
 * Checks VolumeControl against the system mixer. Values it sets must be what amixer then reads,
 * and changes made through amixer must come back as VolumeChanged and MuteChanged. Its own
 * setVolume must raise no event. The fixture probes for a Master line before each of these tests.
 * The last test needs no mixer: a missing device or line must turn every setter into a no-op and
 * leave the getters at zero and false.
 */
#include "player/VolumeControl.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// These tests talk to the sound server the test command starts (a null sink
// that gives ALSA a "Master" control). When the test command started one
// (SONVALE_SOUND_SERVER=1) a missing "Master" line is a failure; a bare run
// without a server skips them.
bool haveMasterLine() {
    VolumeControl probe;
    return probe.lineAvailable();
}

bool soundServerPromised() { return qEnvironmentVariableIntValue("SONVALE_SOUND_SERVER") == 1; }

// Runs amixer and waits up to 10 s for it, returning only its standard output; if amixer is
// missing or slow, the result is whatever was read so far, and the contains checks below fail on
// it.
QString amixer(const QStringList& args) {
    QProcess p;
    p.start("amixer", args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

class VolumeControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (haveMasterLine())
            return;
        ASSERT_FALSE(soundServerPromised()) << "the sound server gives no Master control";
        GTEST_SKIP() << "no sound server with a Master control";
    }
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
    // The amixer call blocks without running the event loop, so the signal may already be recorded
    // before wait starts; the count check accepts that. Mute gets the same treatment because it
    // can arrive during the volume wait.
    ASSERT_TRUE(volumeSpy.wait(5000) || volumeSpy.count() > 0);
    if (muteSpy.isEmpty())
        ASSERT_TRUE(muteSpy.wait(5000));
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
    // The 300 ms wait gives a queued or late signal from the program's own change time to be
    // caught.
    EXPECT_FALSE(volumeSpy.wait(300));
}

}  // namespace

// Plain TEST rather than the fixture, so this runs with or without a sound server. Each case pairs
// a device with a line: an unknown device, a line past the end, and a negative line.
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
