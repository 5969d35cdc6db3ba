#include "TrueSpeechTestSupport.h"

#include "core/convert/TrueSpeechWaveFile.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace TrueSpeechTest {
namespace {

int16_t toSample(double value) { return int16_t(std::clamp(std::lround(value), -32768L, 32767L)); }

Samples fromBytes(const QByteArray& bytes) {
    Samples samples(static_cast<size_t>(bytes.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<int16_t>(bytes.constData() + 2 * i);
    return samples;
}

}  // namespace

Samples speech(const QString& text, const QString& folder) {
    const QString spoken = folder + "/spoken.wav";
    const TestSupport::ToolRun speak = TestSupport::runTool("espeak-ng", {"-w", spoken, text});
    if (speak.exitCode != 0) {
        ADD_FAILURE() << "espeak-ng failed: " << speak.err.toStdString();
        return {};
    }
    const TestSupport::ToolRun resample = TestSupport::runTool(
        "ffmpeg", {"-v", "error", "-nostdin", "-i", spoken, "-ar", "8000", "-ac", "1", "-f", "s16le", "-"});
    if (resample.exitCode != 0) {
        ADD_FAILURE() << "ffmpeg cannot resample the speech: " << resample.err.toStdString();
        return {};
    }
    return fromBytes(resample.out);
}

Samples tones(const std::vector<std::pair<double, double>>& partials, int count) {
    Samples samples(size_t(count), 0);
    for (int n = 0; n < count; ++n) {
        double value = 0;
        for (const auto& [frequency, amplitude] : partials)
            value += amplitude * std::sin(2 * std::numbers::pi * frequency * n / Rate);
        samples[size_t(n)] = toSample(value);
    }
    return samples;
}

Samples squareWave(double frequency, int count) {
    Samples samples(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
        samples[size_t(n)] = std::fmod(n * frequency / Rate, 1.0) < 0.5 ? int16_t(32767) : int16_t(-32768);
    return samples;
}

Samples whiteNoise(int count, int amplitude, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-amplitude - 1, amplitude);
    Samples samples(static_cast<size_t>(count));
    for (auto& sample : samples)
        sample = toSample(value(random));
    return samples;
}

Samples noiseLike(const Samples& like, uint32_t seed) {
    double energy = 0;
    for (int16_t s : like)
        energy += double(s) * s;
    const double rms = like.empty() ? 0 : std::sqrt(energy / double(like.size()));
    // A uniform distribution of half-width a has an RMS of a / sqrt(3).
    return whiteNoise(int(like.size()), int(std::min(32767.0, rms * std::sqrt(3.0))), seed);
}

void writeTrueSpeech(const QString& path, const Samples& samples) {
    TrueSpeechWaveFile file;
    QString error;
    ASSERT_TRUE(file.open(path, &error)) << error.toStdString();
    ASSERT_TRUE(file.write(samples.data(), qint64(samples.size()), &error)) << error.toStdString();
    ASSERT_TRUE(file.finish(&error)) << error.toStdString();
}

Decoded decodeWithFfmpeg(const QString& path) {
    const TestSupport::ToolRun run =
        TestSupport::runTool("ffmpeg", {"-v", "warning", "-nostdin", "-i", path, "-f", "s16le", "-"});
    Decoded decoded;
    decoded.ran = run.exitCode == 0;
    decoded.samples = fromBytes(run.out);
    decoded.messages = run.err.trimmed();
    return decoded;
}

double segmentalSnr(const Samples& reference, const Samples& test) {
    constexpr size_t Segment = 240;
    constexpr double QuietEnergy = 100.0 * 100.0 * Segment;  // RMS 100: about -50 dBFS
    const size_t length = std::min(reference.size(), test.size());
    double sum = 0;
    int segments = 0;
    for (size_t start = 0; start + Segment <= length; start += Segment) {
        double signal = 0, error = 0;
        for (size_t n = start; n < start + Segment; ++n) {
            signal += double(reference[n]) * reference[n];
            error += (double(reference[n]) - test[n]) * (double(reference[n]) - test[n]);
        }
        if (signal < QuietEnergy)
            continue;
        sum += std::clamp(10 * std::log10(signal / std::max(error, 1.0)), -10.0, 35.0);
        ++segments;
    }
    return segments ? sum / segments : 0;
}

double correlation(const Samples& reference, const Samples& test) {
    const size_t length = std::min(reference.size(), test.size());
    if (length == 0)
        return 0;
    double meanA = 0, meanB = 0;
    for (size_t n = 0; n < length; ++n) {
        meanA += reference[n];
        meanB += test[n];
    }
    meanA /= double(length);
    meanB /= double(length);
    double ab = 0, aa = 0, bb = 0;
    for (size_t n = 0; n < length; ++n) {
        ab += (reference[n] - meanA) * (test[n] - meanB);
        aa += (reference[n] - meanA) * (reference[n] - meanA);
        bb += (test[n] - meanB) * (test[n] - meanB);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace TrueSpeechTest
