#pragma once
#include "core/convert/AudioFileError.h"

#include <cstdint>
#include <vector>

// Interleaved 16-bit samples from one rate and channel count to another
// (libswresample, in the codec module: codecModule().makeConverter(); more
// than two channels are mixed down by their standard layouts). Passes
// samples through untouched when both formats agree.
class PcmConverter {
public:
    virtual ~PcmConverter() = default;

    // The converted samples of `frames` input frames; nullptr input flushes
    // what the resampler still holds. The result stays valid until the next
    // call.
    virtual const std::vector<int16_t>& convert(const int16_t* interleaved, int frames) = 0;
    virtual int outChannels() const = 0;
};
