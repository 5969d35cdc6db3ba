#pragma once
// The TrueSpeech decoder's synthesis, reproduced to the last bit: the
// encoder runs it on every frame it writes so that its idea of the decoder's
// state never drifts from what a player will decode.
//
// Per frame: the 8 reflection coefficients become a predictor (step-up
// recursion, then bandwidth expansion). Per subframe of 60 samples: the
// excitation is the pitch prediction (two taps into the past excitation)
// plus 7 pulses; it drives the short-term synthesis filter 1/A(z), whose
// output passes the postfilter A(z/0.55) / A(z/0.75), a tilt correction
// from the first reflection coefficient, and a gain of 7/8.
#include "core/convert/TrueSpeechFrame.h"

#include <array>
#include <cstdint>

namespace TrueSpeech {

// Predictor coefficients (Q12): the synthesis filter adds
// sum_j coefficient[j] * y[n - 1 - j] to each sample.
using Predictor = std::array<int16_t, LpcOrder>;

struct StepUpResult {
    Predictor predictor{};
    bool fitsInSixteenBits = true;  // false: an intermediate value wrapped around
};
// The decoder's step-up from reflection coefficients (Q15) to a predictor,
// including the bandwidth expansion.
StepUpResult predictorFromReflections(const std::array<int16_t, LpcOrder>& reflections);

// The memories of the synthesis filter and the postfilter.
struct FilterMemory {
    std::array<int16_t, LpcOrder> synthesis{};
    std::array<int16_t, LpcOrder> postZeros{};
    std::array<int16_t, LpcOrder> postPoles{};
};

// Runs one subframe of excitation through the synthesis filter and the
// postfilter. `tilt` is the frame's first reflection coefficient (Q15).
void synthesize(const Predictor& predictor, int tilt, const int16_t* excitation, int16_t* out,
                FilterMemory& memory);

// The pulses of a subframe as a 60-sample signal.
void placePulses(const SubframeCode& code, int16_t* pulses);

class Synthesis {
public:
    // Takes the predictor of a new frame.
    void beginFrame(const FrameCode& frame);
    // The predictor that subframe s of the current frame uses.
    const Predictor& subframePredictor(int s) const { return subframePredictors_[s]; }
    int tilt() const { return tilt_; }

    // The pitch prediction of the next subframe for a pitch code and the lag
    // base of its half-frame.
    void predictPitch(int pitchCode, int lagBase, int16_t* prediction) const;
    // Decodes subframe s of the current frame: returns its 60 output samples
    // and moves every memory on.
    void decodeSubframe(int s, const SubframeCode& code, int lagBase, int16_t* out);
    void endFrame();

    // A whole block, as a decoder plays it: 240 samples.
    void decodeFrame(const uint8_t* block, int16_t* out);

    const FilterMemory& memory() const { return memory_; }
    // The excitation the pitch predictor reads, oldest first; the last entry
    // is the sample just before the next subframe.
    const std::array<int32_t, ExcitationHistory>& excitationHistory() const { return history_; }

private:
    std::array<int32_t, ExcitationHistory> history_{};
    Predictor previous_{};
    Predictor current_{};
    std::array<Predictor, Subframes> subframePredictors_{};
    int tilt_ = 0;
    FilterMemory memory_;
};

}  // namespace TrueSpeech
