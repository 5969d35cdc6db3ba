// Each encoder writes a real file that ffprobe then reads back.
#include "support/EncodedFileProbe.h"
#include "core/encode/MP3EncoderX.h"
#include "core/encode/VorbisEncoderX.h"
#include "core/encode/WMAEncoderX.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr double kToneSeconds = 3.0;

TrackTags SampleTags() {
    TrackTags tags;
    tags.title = QString::fromUtf8("Grüße aus Köln");
    tags.trackNumber = 7;
    tags.album = "Harbour Lights";
    tags.artist = "The Testers";
    tags.year = "1999";
    return tags;
}

void EncodeTone(EncoderObject& encoder, const QString& path) {
    const std::vector<int16_t> pcm = StereoTone(kToneSeconds);
    std::unique_ptr<EncoderSession> session = encoder.open(path, SampleTags());
    // Uneven pieces, as an engine delivers whatever a read returned.
    std::size_t done = 0;
    for (std::size_t piece = 1000; done < pcm.size() / 2; piece = piece * 3 + 588) {
        const std::size_t frames = std::min(piece, pcm.size() / 2 - done);
        session->write(pcm.data() + done * 2, frames);
        done += frames;
    }
    session->finish();
}

void ExpectSampleTags(const ProbedAudio& probed) {
    EXPECT_EQ(probed.tags.value("title"), SampleTags().title);
    EXPECT_EQ(probed.tags.value("track").section('/', 0, 0), "7");
    EXPECT_EQ(probed.tags.value("album"), "Harbour Lights");
    EXPECT_EQ(probed.tags.value("artist"), "The Testers");
}

// The facts of the first MPEG audio frame after the ID3v2 tag (LAME's info
// frame, which carries the same header as the audio frames).
struct Mp3HeaderFacts {
    int channelModeBits = -1;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool copyright = false;
    bool crcProtected = false;
    int qualityIndicator = -1;  // from the info frame
};

Mp3HeaderFacts ReadMp3Header(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    Mp3HeaderFacts facts;
    if (bytes.size() < 10 || !bytes.startsWith("ID3")) {
        ADD_FAILURE() << "no ID3v2 tag at the start";
        return facts;
    }
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const qsizetype frame = 10 + ((byte(6) << 21) | (byte(7) << 14) | (byte(8) << 7) | byte(9));
    EXPECT_EQ(byte(frame), 0xFF);
    EXPECT_EQ(byte(frame + 1) & 0xE0, 0xE0);
    facts.channelModeBits = byte(frame + 3) >> 6;
    facts.copyright = (byte(frame + 3) & 0x08) != 0;
    facts.crcProtected = (byte(frame + 1) & 0x01) == 0;
    const qsizetype info = bytes.indexOf("Info", frame);
    // "Info", flags (frames, bytes, table of contents, quality), the three
    // fields, then the quality indicator.
    if (info > 0 && info + 120 + 4 <= bytes.size())
        facts.qualityIndicator = (byte(info + 116) << 24) | (byte(info + 117) << 16) |
                                 (byte(info + 118) << 8) | byte(info + 119);
    return facts;
}

struct Mp3Case {
    int bitrate;
    int channelMode;
    int qualityLevel;
    int auxiliaryMode;
    int expectedChannels;
    int expectedModeBits;
    // LAME leaves out the info frame when a frame is too small to hold it.
    bool hasInfoFrame;
};

class Mp3Encoding : public ::testing::TestWithParam<Mp3Case> {};

TEST_P(Mp3Encoding, FileHasTheChosenSettingsTagsAndExactLength) {
    const Mp3Case c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("tone.mp3");
    MP3EncoderX encoder;
    encoder.setQualityLevel(c.qualityLevel);
    encoder.setTargetBitrate(c.bitrate);
    encoder.setAuxiliaryMode(c.auxiliaryMode);
    encoder.setChannelMode(c.channelMode);
    EncodeTone(*encoder.EncoderObject(), path);

    const ProbedAudio probed = ProbeAudioFile(path);
    EXPECT_EQ(probed.codec, "mp3");
    EXPECT_EQ(probed.bitRate, c.bitrate * 1000LL);
    EXPECT_EQ(probed.channels, c.expectedChannels);
    EXPECT_EQ(probed.sampleRate, 44100);
    ExpectSampleTags(probed);

    const Mp3HeaderFacts header = ReadMp3Header(path);
    EXPECT_EQ(header.channelModeBits, c.expectedModeBits);
    EXPECT_EQ(header.copyright, (c.auxiliaryMode & MP3EncoderX::CopyrightFlag) != 0);
    EXPECT_EQ(header.crcProtected, (c.auxiliaryMode & MP3EncoderX::CrcProtection) != 0);
    if (!c.hasInfoFrame)
        return;
    // The info frame lets the decoder drop the encoder's delay and padding.
    EXPECT_EQ(DecodedFrameCount(path), static_cast<long long>(kToneSeconds * 44100));
    // LAME records 100 - 10 * vbr quality (4) - its quality: 2 for studio, 5 for normal.
    EXPECT_EQ(header.qualityIndicator, c.qualityLevel == 0 ? 58 : 55);
}

INSTANTIATE_TEST_SUITE_P(Settings, Mp3Encoding,
                         ::testing::Values(Mp3Case{128, 0, 1, 0, 2, 0, true},   // stereo, normal
                                           Mp3Case{320, 1, 0, 0, 2, 1, true},   // joint stereo, studio
                                           Mp3Case{64, 2, 1, 0, 1, 3, true},    // mono
                                           Mp3Case{192, 3, 1, 3, 2, 2, true},   // dual channel, both flags
                                           Mp3Case{80, 1, 0, 1, 2, 1, true},    // copyright only
                                           Mp3Case{32, 2, 0, 2, 1, 3, false}));  // mono, CRC

struct VorbisCase {
    int bitrate;
    long long expectedNominal;  // bit/s the stream header announces
};

class VorbisEncoding : public ::testing::TestWithParam<VorbisCase> {};

TEST_P(VorbisEncoding, FileHasTheChosenRateAndComments) {
    const VorbisCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("tone.ogg");
    VorbisEncoderX encoder;
    encoder.setTargetBitrate(c.bitrate);
    EncodeTone(*encoder.EncoderObject(), path);

    const ProbedAudio probed = ProbeAudioFile(path);
    EXPECT_EQ(probed.codec, "vorbis");
    EXPECT_NEAR(static_cast<double>(probed.bitRate), static_cast<double>(c.expectedNominal),
                0.1 * static_cast<double>(c.expectedNominal));
    EXPECT_EQ(probed.channels, 2);
    EXPECT_EQ(probed.sampleRate, 44100);
    EXPECT_NEAR(probed.duration, kToneSeconds, 0.01);
    ExpectSampleTags(probed);
    EXPECT_EQ(probed.tags.value("date"), "1999");
}

INSTANTIATE_TEST_SUITE_P(Rates, VorbisEncoding,
                         ::testing::Values(VorbisCase{0, 128000},  // the default quality
                                           VorbisCase{64, 64000},
                                           VorbisCase{128, 128000},
                                           VorbisCase{320, 320000}));

struct WmaCase {
    int sampleRateCode;
    int bitrate;
    int expectedSampleRate;
    int frameSamples;  // one WMA frame at that sample rate
};

class WmaEncoding : public ::testing::TestWithParam<WmaCase> {};

TEST_P(WmaEncoding, FileHasTheChosenFormatAttributesAndTheWholeTrack) {
    const WmaCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("tone.wma");
    WMAEncoderX encoder;
    encoder.setTargetBitrate(c.bitrate);
    encoder.setSampleRateCode(c.sampleRateCode);
    encoder.setStereoOutput(true);
    EncodeTone(*encoder.EncoderObject(), path);

    const ProbedAudio probed = ProbeAudioFile(path);
    EXPECT_EQ(probed.codec, "wmav2");
    EXPECT_EQ(probed.bitRate, c.bitrate * 1000LL);
    EXPECT_EQ(probed.channels, 2);
    EXPECT_EQ(probed.sampleRate, c.expectedSampleRate);
    ExpectSampleTags(probed);
    // A decoder gives back at least the whole track, and less than one
    // frame more.
    const long long trackSamples = static_cast<long long>(kToneSeconds * c.expectedSampleRate);
    const long long decoded = DecodedFrameCount(path);
    EXPECT_GE(decoded, trackSamples);
    EXPECT_LT(decoded, trackSamples + c.frameSamples);
}

INSTANTIATE_TEST_SUITE_P(Formats, WmaEncoding,
                         ::testing::Values(WmaCase{5, 128, 44100, 2048},
                                           WmaCase{3, 32, 22050, 1024},
                                           WmaCase{6, 160, 48000, 2048},
                                           WmaCase{4, 40, 32000, 2048}));

}  // namespace
