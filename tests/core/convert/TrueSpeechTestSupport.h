#pragma once
// Signals, the outside decoder and quality measures for the TrueSpeech tests.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace TrueSpeechTest {

using Samples = std::vector<int16_t>;
constexpr int Rate = 8000;

// espeak-ng's voice saying `text`, resampled by ffmpeg to 8000 Hz mono.
// Fails the test (and returns nothing) when either tool is missing.
Samples speech(const QString& text, const QString& folder);
// A sum of sines: {frequency, amplitude} pairs.
Samples tones(const std::vector<std::pair<double, double>>& partials, int count);
Samples squareWave(double frequency, int count);  // full scale
Samples whiteNoise(int count, int amplitude, uint32_t seed);
// Uniform noise with the overall RMS of `like`.
Samples noiseLike(const Samples& like, uint32_t seed);

// Encodes the samples into a TrueSpeech WAVE file with our writer.
void writeTrueSpeech(const QString& path, const Samples& samples);

struct Decoded {
    bool ran = false;  // ffmpeg ran and exited with 0
    Samples samples;
    QString messages;  // what it wrote to stderr at level "warning"
};
Decoded decodeWithFfmpeg(const QString& path);

// The mean over 30 ms segments (those of the reference louder than -50
// dBFS) of the signal-to-error ratio, each clamped to -10..35 dB.
double segmentalSnr(const Samples& reference, const Samples& test);
// Pearson correlation over the common length.
double correlation(const Samples& reference, const Samples& test);

QByteArray readFile(const QString& path);

}  // namespace TrueSpeechTest
