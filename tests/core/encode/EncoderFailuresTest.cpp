// Settings an encoder cannot take, files it cannot write, and sessions given
// up early: an EncoderError, and no broken file left behind.
#include "support/EncodedFileProbe.h"
#include "core/encode/MP3EncoderX.h"
#include "core/encode/OutputFormats.h"
#include "core/encode/VorbisEncoderX.h"
#include "core/encode/WMAEncoderX.h"
#include "core/encode/WaveEncoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Holds one encoder of each kind, so a case's lambda can configure one and return it. The returned
// pointer is used only while this object lives.
struct Encoders {
    MP3EncoderX mp3;
    VorbisEncoderX vorbis;
    WMAEncoderX wma;
    WaveEncoder wave;
};

struct RefusedCase {
    const char* name;
    // Sets the settings under test and returns the encoder that open is then called on.
    std::function<EncoderObject*(Encoders&)> configure;
    const char* reasonPart;  // what the one-line reason must mention
};
// Test names in the test list read as the case's name.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedSettings : public ::testing::TestWithParam<RefusedCase> {};

// open must throw EncoderError before writing anything. The message must name the offending value
// and fit on one line.
TEST_P(RefusedSettings, ThrowAndLeaveNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("track.out");
    Encoders encoders;
    EncoderObject* encoder = GetParam().configure(encoders);
    try {
        encoder->open(path, TrackTags{"Title", 1});
        // Reached only if open returned instead of throwing.
        FAIL() << "open accepted the settings";
    } catch (const EncoderError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().reasonPart), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
    }
    EXPECT_FALSE(QFile::exists(path));
}

// A refused open must not truncate or replace a file that already has the track's name.
TEST_P(RefusedSettings, LeaveAnExistingFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("track.out");
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    Encoders encoders;
    EXPECT_THROW(GetParam().configure(encoders)->open(path, TrackTags{"Title", 1}), EncoderError);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "keep me");
}

// The lambda at the end makes each case's name its test name.
INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettings,
    ::testing::Values(
        RefusedCase{"Mp3UnknownBitrate",
                    [](Encoders& e) {
                        // 33 is not in the MP3 bitrate table, and the reason must repeat the
                        // number.
                        e.mp3.setTargetBitrate(33);
                        return e.mp3.EncoderObject();
                    },
                    "33 kbit/s"},
        RefusedCase{"Mp3BitrateAboveLayer3",
                    [](Encoders& e) {
                        // 448 kbit/s is above the Layer III maximum of 320 kbit/s.
                        e.mp3.setTargetBitrate(448);
                        return e.mp3.EncoderObject();
                    },
                    "448 kbit/s"},
        RefusedCase{"Mp3ChannelMode",
                    [](Encoders& e) {
                        e.mp3.setChannelMode(4);
                        return e.mp3.EncoderObject();
                    },
                    "channel mode 4"},
        RefusedCase{"Mp3Quality",
                    [](Encoders& e) {
                        e.mp3.setQualityLevel(2);
                        return e.mp3.EncoderObject();
                    },
                    "quality level 2"},
        RefusedCase{"Mp3AuxiliaryMode",
                    [](Encoders& e) {
                        e.mp3.setAuxiliaryMode(4);
                        return e.mp3.EncoderObject();
                    },
                    "auxiliary mode 4"},
        RefusedCase{"VorbisBelowStereoMinimum",
                    [](Encoders& e) {
                        // 32 kbit/s is below the lowest rate this Vorbis encoder accepts for
                        // stereo.
                        e.vorbis.setTargetBitrate(32);
                        return e.vorbis.EncoderObject();
                    },
                    "32 kbit/s"},
        RefusedCase{"VorbisNegative",
                    [](Encoders& e) {
                        // A negative rate is refused as negative, not as merely too low.
                        e.vorbis.setTargetBitrate(-1);
                        return e.vorbis.EncoderObject();
                    },
                    "negative"},
        RefusedCase{"Wma5kbitAt48000Stereo",
                    [](Encoders& e) {
                        // Each setting here may be valid alone, but the combination is refused,
                        // and the reason names all three.
                        e.wma.setTargetBitrate(5);
                        e.wma.setSampleRateCode(6);
                        e.wma.setStereoOutput(true);
                        return e.wma.EncoderObject();
                    },
                    "48000 Hz stereo at 5 kbit/s"},
        RefusedCase{"WmaSampleRateCode",
                    [](Encoders& e) {
                        // A sample-rate code the encoder does not know is refused by its number.
                        e.wma.setSampleRateCode(7);
                        return e.wma.EncoderObject();
                    },
                    "sample-rate code 7"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

struct EncoderCase {
    const char* name;
    std::function<EncoderObject*(Encoders&)> pick;
};
// Test names in the test list read as the case's name.
void PrintTo(const EncoderCase& c, std::ostream* os) { *os << c.name; }

class EveryEncoder : public ::testing::TestWithParam<EncoderCase> {};

// The parent of the path is a regular file. Creating the temporary file fails, and the exact
// message names that folder with a trailing slash and the system's error text.
TEST_P(EveryEncoder, PathUnderARegularFileIsRefused) {
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = dir.filePath("plain/track.out");
    Encoders encoders;
    try {
        GetParam().pick(encoders)->open(path, TrackTags{"Title", 1});
        FAIL() << "open accepted a path under a regular file";
    } catch (const EncoderError& error) {
        EXPECT_STREQ(error.what(), qPrintable(QStringLiteral("cannot create a file in \"%1/\": Not a directory")
                                                  .arg(dir.filePath("plain"))));
    }
    EXPECT_FALSE(QFile::exists(path));
}

// Until it is finished the file has a temporary name: nothing under the
// track's name is ever partial, and a session given up leaves nothing.
TEST_P(EveryEncoder, SessionGivenUpBeforeFinishLeavesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("track.out");
    Encoders encoders;
    // StereoTone gives interleaved left/right samples, so write takes half the vector's size as
    // its frame count.
    const std::vector<int16_t> pcm = StereoTone(1.0);
    {
        std::unique_ptr<EncoderSession> session = GetParam().pick(encoders)->open(path, TrackTags{"Title", 1});
        session->write(pcm.data(), pcm.size() / 2);
        EXPECT_FALSE(QFile::exists(path));
        // While unfinished, the only file is a hidden one starting with .sonvale-rip-, and nothing
        // has the track's name.
        const QStringList writing = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(writing.size(), 1);
        EXPECT_TRUE(writing[0].startsWith(".sonvale-rip-")) << writing[0].toStdString();
    }
    // Destroying the session without finish removes its temporary file.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_P(EveryEncoder, FinishedSessionKeepsItsFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("track.out");
    Encoders encoders;
    const std::vector<int16_t> pcm = StereoTone(1.0);
    {
        std::unique_ptr<EncoderSession> session = GetParam().pick(encoders)->open(path, TrackTags{"Title", 1});
        session->write(pcm.data(), pcm.size() / 2);
        session->finish();
        // finish moves the temporary file to the requested name and reports that path.
        EXPECT_EQ(session->writtenPath(), path);
    }
    EXPECT_NEAR(ProbeAudioFile(path).duration, 1.0, 0.1);
    // Only the finished file remains; the temporary name is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"track.out"});
}

INSTANTIATE_TEST_SUITE_P(Encoders, EveryEncoder,
                         ::testing::Values(EncoderCase{"Mp3", [](Encoders& e) { return e.mp3.EncoderObject(); }},
                                           EncoderCase{"Vorbis", [](Encoders& e) { return e.vorbis.EncoderObject(); }},
                                           EncoderCase{"Wma", [](Encoders& e) { return e.wma.EncoderObject(); }},
                                           EncoderCase{"Wave", [](Encoders& e) -> EncoderObject* { return &e.wave; }}),
                         [](const ::testing::TestParamInfo<EncoderCase>& info) { return std::string(info.param.name); });

// The WMA answers must agree with what the encoder then does.
struct WmaFormat {
    int sampleRateCode;
    int bitrate;
    bool stereo;
};

class WmaCapability : public ::testing::TestWithParam<WmaFormat> {};

// IsFormatSupported must give the same answer twice. Then one encoding with the same settings must
// succeed exactly when it said yes.
TEST_P(WmaCapability, AnswerMatchesWhatTheEncoderWrites) {
    const WmaFormat f = GetParam();
    WMAEncoderX encoder;
    const bool supported = encoder.IsFormatSupported(f.sampleRateCode, f.bitrate, f.stereo);
    EXPECT_EQ(encoder.IsFormatSupported(f.sampleRateCode, f.bitrate, f.stereo), supported);  // remembered

    QTemporaryDir dir;
    const QString path = dir.filePath("probe.wma");
    encoder.setTargetBitrate(f.bitrate);
    encoder.setSampleRateCode(f.sampleRateCode);
    encoder.setStereoOutput(f.stereo);
    bool written = false;
    try {
        std::unique_ptr<EncoderSession> session = encoder.open(path, TrackTags{"Probe", 1});
        const std::vector<int16_t> pcm = StereoTone(0.5);
        session->write(pcm.data(), pcm.size() / 2);
        session->finish();
        written = true;
    } catch (const EncoderError&) {
    }
    EXPECT_EQ(written, supported);
    if (written) {
        const ProbedAudio probed = ProbeAudioFile(path);
        // When written, the file must really have the chosen sample rate and channel count.
        EXPECT_EQ(probed.sampleRate, SampleRateHz(f.sampleRateCode));
        EXPECT_EQ(probed.channels, f.stereo ? 2 : 1);
    }
    // The channel queries agree with the format answers.
    if (supported) {
        // A supported format implies that the matching channel query says yes at that bitrate.
        EXPECT_TRUE(f.stereo ? encoder.SupportsStereo(f.bitrate) : encoder.SupportsMono(f.bitrate));
    }
}

// This mixes accepted profiles with refused ones, including codes 7 and -1 and rates below 24
// kbit/s.
INSTANTIATE_TEST_SUITE_P(Formats, WmaCapability,
                         ::testing::Values(WmaFormat{6, 5, true}, WmaFormat{0, 5, false}, WmaFormat{3, 22, true},
                                           WmaFormat{0, 32, false}, WmaFormat{6, 32, true}, WmaFormat{5, 128, true},
                                           WmaFormat{2, 160, false}, WmaFormat{4, 96, true}, WmaFormat{7, 128, true},
                                           WmaFormat{-1, 128, false}, WmaFormat{3, 32, true},
                                           WmaFormat{6, 64, true}, WmaFormat{5, 128, false}));

// For every rate in the list, SupportsStereo or SupportsMono must be true exactly when at least
// one sample-rate code supports that rate with those channels.
TEST(WmaCapability, ChannelQueriesFollowTheFormatAnswers) {
    WMAEncoderX encoder;
    for (const ListEntry& rate : WmaBitrates().entries) {
        for (bool stereo : {true, false}) {
            bool anyRate = false;
            for (int code = 0; code < WmaSampleRateCodeCount; ++code)
                anyRate = anyRate || encoder.IsFormatSupported(code, rate.itemData, stereo);
            EXPECT_EQ(stereo ? encoder.SupportsStereo(rate.itemData) : encoder.SupportsMono(rate.itemData), anyRate)
                << rate.itemData << " kbit/s";
        }
    }
    // Fixed points: no stereo at 5 kbit/s, and 128 kbit/s offers stereo but not mono.
    EXPECT_FALSE(encoder.SupportsStereo(5));
    EXPECT_TRUE(encoder.SupportsStereo(128));
    EXPECT_FALSE(encoder.SupportsMono(128));
}

// What the sample-rate list offers at each rate of the rate list: the usual
// WMA profiles FFmpeg's encoder writes. It writes nothing under 24 kbit/s,
// so those rates offer nothing.
TEST(WmaCapability, EachRateOffersItsUsualProfiles) {
    WMAEncoderX encoder;
    // Lists each supported code as "Hz channels", mono before stereo, joined by commas. An empty
    // string means nothing is offered.
    const auto offered = [&](int kbps) {
        QStringList formats;
        for (bool stereo : {false, true})
            for (int code : encoder.SupportedSampleRateCodes(kbps, stereo))
                formats << QStringLiteral("%1 %2").arg(SampleRateHz(code)).arg(stereo ? "stereo" : "mono");
        return formats.join(", ").toStdString();
    };
    for (int kbps : {5, 6, 8, 10, 12, 16, 20, 22})
        EXPECT_EQ(offered(kbps), "") << kbps;
    EXPECT_EQ(offered(32), "22050 stereo, 32000 stereo, 44100 stereo");
    EXPECT_EQ(offered(40), "32000 stereo");
    EXPECT_EQ(offered(48), "32000 stereo, 44100 stereo");
    EXPECT_EQ(offered(64), "44100 stereo, 48000 stereo");
    EXPECT_EQ(offered(80), "44100 stereo");
    EXPECT_EQ(offered(96), "44100 stereo, 48000 stereo");
    EXPECT_EQ(offered(128), "44100 stereo, 48000 stereo");
    EXPECT_EQ(offered(160), "44100 stereo, 48000 stereo");
}

}  // namespace
