#pragma once
#include "core/convert/AudioFileError.h"

#include <cstdint>
#include <vector>

// Decodes the first audio stream of a file into interleaved 16-bit samples
// at the stream's own rate and channel count (FFmpeg, in the codec module:
// codecModule().openSource()). Every failure throws AudioFileFailure.
class SourceDecoder {
public:
    virtual ~SourceDecoder() = default;

    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // The length the file announces, in seconds; 0 when it announces none.
    virtual double durationSeconds() const = 0;

    // Up to `maxValues` values (whole sample frames); empty at the end.
    virtual std::vector<int16_t> read(int maxValues) = 0;
};
