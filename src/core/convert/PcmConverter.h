#pragma once
#include "core/convert/AudioFileError.h"
#include "core/convert/FfmpegSupport.h"

#include <cstdint>
#include <vector>

// Interleaved 16-bit samples from one rate and channel count to another
// (libswresample; more than two channels are mixed down by their standard
// layouts). Passes samples through untouched when both formats agree.
class PcmConverter {
public:
    PcmConverter(int inRate, int inChannels, int outRate, int outChannels);

    // The converted samples of `frames` input frames; nullptr input flushes
    // what the resampler still holds. The result stays valid until the next
    // call.
    const std::vector<int16_t>& convert(const int16_t* interleaved, int frames);
    int outChannels() const { return outChannels_; }

private:
    SwrPtr swr_;
    int inChannels_;
    int outChannels_;
    std::vector<int16_t> out_;
};
