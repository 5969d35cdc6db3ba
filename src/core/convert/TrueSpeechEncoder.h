#pragma once
#include <cstdint>
#include <memory>

namespace TrueSpeech {
class Encoder;
}

// Encodes 8000 Hz mono speech as DSP Group TrueSpeech: each frame of 240
// samples becomes one 32-byte block. The encoder keeps the decoder's state
// from frame to frame, so the frames of one stream go through one encoder,
// in order. The same samples always give the same blocks.
class TrueSpeechEncoder {
public:
    static constexpr int FrameSamples = 240;
    static constexpr int FrameBytes = 32;

    TrueSpeechEncoder();
    ~TrueSpeechEncoder();
    TrueSpeechEncoder(TrueSpeechEncoder&&) noexcept;
    TrueSpeechEncoder& operator=(TrueSpeechEncoder&&) noexcept;

    // Codes FrameSamples samples into FrameBytes bytes.
    void encodeFrame(const int16_t* samples, uint8_t* block);

private:
    std::unique_ptr<TrueSpeech::Encoder> encoder_;
};
