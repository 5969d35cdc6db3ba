// TrueSpeech files from our writer, read back by ffprobe and decoded by
// ffmpeg's own TrueSpeech decoder.
#include "TrueSpeechTestSupport.h"

#include "core/convert/TrueSpeechSynthesis.h"
#include "core/convert/TrueSpeechWaveFile.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <random>

using namespace TrueSpeechTest;

namespace {

constexpr int Frame = TrueSpeechEncoder::FrameSamples;

// What the decoded signal must reach to count as following the input:
// measured on this encoder (speech: segmental SNR 12.0 dB, correlation 0.971;
// tones 18-34.5 dB, 0.990-0.998) with a margin. Silence in its place scores
// 0 dB and correlation 0, noise of the same loudness -3 to -6 dB and 0.
constexpr double SpeechMinSegmentalSnr = 7.0;
constexpr double SpeechMinCorrelation = 0.93;
constexpr double ToneMinSegmentalSnr = 12.0;
constexpr double ToneMinCorrelation = 0.97;

const QString SpokenText = QStringLiteral(
    "The quick brown fox jumps over the lazy dog. Seven silver swans swam silently south.");

quint16 u16(const QByteArray& bytes, int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 u32(const QByteArray& bytes, int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

// The blocks of a TrueSpeech file as our own model of the decoder plays them.
Samples decodeWithOurSynthesis(const QString& path) {
    const QByteArray bytes = readFile(path);
    const int dataAt = bytes.indexOf("data") + 8;
    TrueSpeech::Synthesis synthesis;
    Samples samples;
    for (int at = dataAt; at + TrueSpeechEncoder::FrameBytes <= bytes.size(); at += TrueSpeechEncoder::FrameBytes) {
        std::array<int16_t, Frame> frame{};
        synthesis.decodeFrame(reinterpret_cast<const uint8_t*>(bytes.constData() + at), frame.data());
        samples.insert(samples.end(), frame.begin(), frame.end());
    }
    return samples;
}

// Encodes, decodes with ffmpeg, and checks what holds for every input: a
// clean decode, the input's length to within one frame, and exactly the
// samples our model of the decoder predicts.
Samples roundTrip(const Samples& input, const QString& path) {
    writeTrueSpeech(path, input);
    const Decoded decoded = decodeWithFfmpeg(path);
    EXPECT_TRUE(decoded.ran);
    EXPECT_EQ(decoded.messages, QString());
    EXPECT_GE(decoded.samples.size(), input.size());
    EXPECT_LT(decoded.samples.size(), input.size() + Frame);
    EXPECT_TRUE(decoded.samples == decodeWithOurSynthesis(path));
    return decoded.samples;
}

TEST(TrueSpeechFile, HeaderIsTheOneTrueSpeechFilesHave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("header.wav");
    writeTrueSpeech(path, tones({{440, 8000}}, 1000));
    const QByteArray bytes = readFile(path);
    constexpr int Blocks = 5;  // 1000 samples, padded to 5 frames of 240
    ASSERT_EQ(bytes.size(), 90 + Blocks * 32);
    EXPECT_EQ(bytes.mid(0, 4), "RIFF");
    EXPECT_EQ(u32(bytes, 4), quint32(bytes.size() - 8));
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(bytes, 16), 50u);
    EXPECT_EQ(u16(bytes, 20), 0x0022);  // format tag
    EXPECT_EQ(u16(bytes, 22), 1);       // channels
    EXPECT_EQ(u32(bytes, 24), 8000u);   // sample rate
    EXPECT_EQ(u32(bytes, 28), 1067u);   // bytes per second
    EXPECT_EQ(u16(bytes, 32), 32);      // block align
    EXPECT_EQ(u16(bytes, 34), 1);       // bits per sample
    EXPECT_EQ(u16(bytes, 36), 32);      // extra bytes
    EXPECT_EQ(u16(bytes, 38), 1);       // revision
    EXPECT_EQ(u16(bytes, 40), 240);     // samples per block
    EXPECT_EQ(bytes.mid(42, 28), QByteArray(28, '\0'));
    EXPECT_EQ(bytes.mid(70, 8), QByteArray("fact\x04\0\0\0", 8));
    EXPECT_EQ(u32(bytes, 78), 1000u);
    EXPECT_EQ(bytes.mid(82, 4), "data");
    EXPECT_EQ(u32(bytes, 86), quint32(Blocks * 32));

    const TestSupport::ToolRun probe = TestSupport::runTool(
        "ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels:format=duration",
                    "-of", "default=noprint_wrappers=1", path});
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    EXPECT_EQ(probe.err, QString());
    EXPECT_EQ(probe.outText().split('\n', Qt::SkipEmptyParts),
              (QStringList{"codec_name=truespeech", "sample_rate=8000", "channels=1", "duration=0.125000"}));
}

struct QualityCase {
    const char* name;
    Samples input;
    double minSegmentalSnr;
    double minCorrelation;
};

std::vector<QualityCase> qualityCases(const QString& folder) {
    return {
        {"speech", speech(SpokenText, folder), SpeechMinSegmentalSnr, SpeechMinCorrelation},
        {"440 Hz", tones({{440, 8000}}, 16000), ToneMinSegmentalSnr, ToneMinCorrelation},
        {"1 kHz and 3 kHz", tones({{1000, 6000}, {3000, 3000}}, 16000), ToneMinSegmentalSnr, ToneMinCorrelation},
        {"300 Hz and 1700 Hz", tones({{300, 6000}, {1700, 4000}}, 16000), ToneMinSegmentalSnr, ToneMinCorrelation},
    };
}

TEST(TrueSpeechFile, DecodedSignalFollowsSpeechAndTones) {
    QTemporaryDir dir;
    for (const QualityCase& c : qualityCases(dir.path())) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.input.size(), size_t(Rate));
        const Samples decoded = roundTrip(c.input, dir.filePath("quality.wav"));
        const double snr = segmentalSnr(c.input, decoded);
        const double r = correlation(c.input, decoded);
        EXPECT_GE(snr, c.minSegmentalSnr);
        EXPECT_GE(r, c.minCorrelation);
        std::printf("[ measured ] %s: segmental SNR %.2f dB, correlation %.3f\n", c.name, snr, r);
    }
}

// The same measures give silence and noise in place of the decoded signal
// clearly failing marks, so passing them means following the input.
TEST(TrueSpeechFile, QualityCheckRejectsSilenceAndNoise) {
    QTemporaryDir dir;
    for (const QualityCase& c : qualityCases(dir.path())) {
        SCOPED_TRACE(c.name);
        const Samples silence(c.input.size(), 0);
        const Samples noise = noiseLike(c.input, 7);
        for (const Samples* standIn : {&silence, &noise}) {
            const double snr = segmentalSnr(c.input, *standIn);
            const double r = correlation(c.input, *standIn);
            EXPECT_LT(snr, c.minSegmentalSnr - 6);
            EXPECT_LT(std::abs(r), 0.1);
            std::printf("[ measured ] %s, %s in its place: segmental SNR %.2f dB, correlation %.3f\n", c.name,
                        standIn == &silence ? "silence" : "noise", snr, r);
        }
    }
}

// Extremes go through without overflow: ffmpeg decodes them cleanly and
// exactly as our model predicts, silence stays silent and the loud
// signals still come through.
TEST(TrueSpeechFile, ExtremeInputsStayInRange) {
    QTemporaryDir dir;
    const QString path = dir.filePath("extreme.wav");
    const int count = 4 * Rate;

    const Samples quiet = roundTrip(Samples(size_t(count), 0), path);
    EXPECT_LE(*std::max_element(quiet.begin(), quiet.end()), 16);
    EXPECT_GE(*std::min_element(quiet.begin(), quiet.end()), -16);

    struct Loud {
        const char* name;
        Samples input;
    };
    Samples alternating(static_cast<size_t>(count));
    for (size_t n = 0; n < alternating.size(); ++n)
        alternating[n] = n % 2 ? int16_t(-32768) : int16_t(32767);
    const Loud loud[] = {
        {"square 100 Hz", squareWave(100, count)},
        {"square 1 kHz", squareWave(1000, count)},
        {"white noise", whiteNoise(count, 32767, 3)},
        {"alternating full scale", alternating},
    };
    for (const Loud& l : loud) {
        SCOPED_TRACE(l.name);
        const Samples decoded = roundTrip(l.input, path);
        EXPECT_GT(correlation(l.input, decoded), 0.4);
    }
}

// Any block, even one no encoder would write, decodes exactly as ffmpeg
// decodes it: our model of the decoder is the decoder.
TEST(TrueSpeechFile, OurSynthesisMatchesFfmpegOnArbitraryBlocks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("random.wav");
    writeTrueSpeech(path, Samples(size_t(100 * Frame), 0));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    std::mt19937 random(18);
    QByteArray blocks(100 * 32, '\0');
    for (auto& byte : blocks)
        byte = char(random());
    ASSERT_TRUE(file.seek(90));
    ASSERT_EQ(file.write(blocks), blocks.size());
    file.close();

    const Decoded decoded = decodeWithFfmpeg(path);
    ASSERT_TRUE(decoded.ran) << decoded.messages.toStdString();
    ASSERT_EQ(decoded.samples.size(), size_t(100 * Frame));
    EXPECT_TRUE(decoded.samples == decodeWithOurSynthesis(path));
}

TEST(TrueSpeechFile, PiecesGiveTheSameFileAsOneWrite) {
    QTemporaryDir dir;
    const Samples input = tones({{200, 5000}, {2300, 2000}}, 5000);
    const QString whole = dir.filePath("whole.wav");
    writeTrueSpeech(whole, input);

    const QString pieces = dir.filePath("pieces.wav");
    TrueSpeechWaveFile file;
    QString error;
    ASSERT_TRUE(file.open(pieces, &error));
    size_t done = 0;
    for (size_t piece : {size_t(1), size_t(239), size_t(0), size_t(241), size_t(1000), size_t(5000)}) {
        const size_t take = std::min(piece, input.size() - done);
        ASSERT_TRUE(file.write(input.data() + done, qint64(take), &error)) << error.toStdString();
        done += take;
    }
    ASSERT_TRUE(file.finish(&error)) << error.toStdString();
    EXPECT_EQ(readFile(pieces), readFile(whole));
}

TEST(TrueSpeechFile, UnfinishedFilesAreRemoved) {
    QTemporaryDir dir;
    const Samples input = tones({{440, 8000}}, 3000);
    QString error;
    {
        TrueSpeechWaveFile file;
        ASSERT_TRUE(file.open(dir.filePath("aborted.wav"), &error));
        ASSERT_TRUE(file.write(input.data(), qint64(input.size()), &error));
        file.abort();
        EXPECT_FALSE(file.isOpen());
    }
    {
        TrueSpeechWaveFile file;
        ASSERT_TRUE(file.open(dir.filePath("dropped.wav"), &error));
        ASSERT_TRUE(file.write(input.data(), qint64(input.size()), &error));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(TrueSpeechFile, FailuresAreReported) {
    QTemporaryDir dir;
    TrueSpeechWaveFile file;
    QString error;
    const int16_t sample = 0;
    EXPECT_FALSE(file.write(&sample, 1, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString missing = dir.filePath("no such folder/out.wav");
    error.clear();
    EXPECT_FALSE(file.open(missing, &error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_FALSE(file.finish(&error));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace
