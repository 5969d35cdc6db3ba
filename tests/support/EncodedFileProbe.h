#pragma once
#include <QMap>
#include <QString>
#include <cstdint>
#include <vector>

// Interleaved 16-bit stereo at 44100 Hz: a 440 Hz tone on the left and a
// 660 Hz tone on the right, at half scale.
std::vector<int16_t> StereoTone(double seconds);

// What ffprobe reads from an audio file: the first stream and the tags of the
// file and of that stream (names in lower case).
struct ProbedAudio {
    QString codec;
    long long bitRate = 0;  // bit/s, of the stream or else of the file
    int channels = 0;
    int sampleRate = 0;
    double duration = 0;  // seconds
    QMap<QString, QString> tags;
};

// Runs ffprobe on the file; a test fails when ffprobe cannot read it.
ProbedAudio ProbeAudioFile(const QString& path);

// How many sample frames ffmpeg decodes from the file, after dropping the
// encoder delay and padding the file declares.
long long DecodedFrameCount(const QString& path);
