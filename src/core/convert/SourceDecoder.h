#pragma once
#include "core/convert/AudioFileError.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// Decodes the first audio stream of a file with FFmpeg into interleaved
// 16-bit samples at the stream's own rate and channel count. Every failure
// throws AudioFileFailure.
class SourceDecoder {
public:
    explicit SourceDecoder(const QString& path);
    ~SourceDecoder();
    SourceDecoder(const SourceDecoder&) = delete;
    SourceDecoder& operator=(const SourceDecoder&) = delete;

    int sampleRate() const;
    int channels() const;
    // The length the file announces, in seconds; 0 when it announces none.
    double durationSeconds() const;

    // Up to `maxValues` values (whole sample frames); empty at the end.
    std::vector<int16_t> read(int maxValues);

private:
    struct State;
    std::unique_ptr<State> d;
};
