#include "core/convert/TrueSpeechEncoder.h"

#include "core/convert/TrueSpeechAnalysis.h"
#include "core/convert/TrueSpeechFrame.h"
#include "core/convert/TrueSpeechSearch.h"
#include "core/convert/TrueSpeechSynthesis.h"

#include <algorithm>
#include <cmath>

namespace TrueSpeech {
namespace {

constexpr int HalfFrame = FrameSamples / 2;

// The error weighting W(z) = A(z/0.9) / A(z/0.6): coding noise may be louder
// under the formants, where the speech masks it.
constexpr float ErrorZeroFactor = 0.9f;
constexpr float ErrorPoleFactor = 0.6f;

// The open-loop pitch estimate looks at the speech through the same kind of
// filter, which flattens the formants and keeps the periodicity.
constexpr float OpenLoopZeroFactor = 0.9f;
constexpr float OpenLoopPoleFactor = 0.6f;

// Pitch predictions that get a pulse search of their own.
constexpr int PitchCandidates = 2;

// The lag base is set so that the open-loop lag falls on step 2 of the six
// steps the subframes can choose from.
constexpr int LagBaseBelowEstimate = 2;
constexpr int LagBaseMax = PitchMaxLag - PitchMinLag - (PitchSteps - 1);

std::array<float, LpcOrder> toFloat(const Predictor& predictor) {
    std::array<float, LpcOrder> result{};
    for (int j = 0; j < LpcOrder; ++j)
        result[j] = predictor[j] / 4096.0f;
    return result;
}

// Energy of what a predictor leaves of `length` samples from `x` on (x has
// LpcOrder samples of history before it).
float residualEnergy(const Predictor& predictor, const float* x, int length) {
    const std::array<float, LpcOrder> a = toFloat(predictor);
    float energy = 0;
    for (int n = 0; n < length; ++n) {
        float e = x[n];
        for (int j = 0; j < LpcOrder; ++j)
            e -= a[j] * x[n - 1 - j];
        energy += e * e;
    }
    return energy;
}

}  // namespace

class Encoder {
public:
    void encodeFrame(const int16_t* samples, uint8_t* block);

private:
    const float* frameInput() const { return input_.data() + LpcHistory; }
    bool chooseInterpolation(FrameCode frame) const;
    void chooseLagBases(const std::array<float, LpcOrder>& predictor, FrameCode& frame);
    SubframeCode encodeSubframe(int s, int lagBase);

    std::array<float, LpcWindowLength> input_{};  // LpcHistory past samples, then the frame
    std::array<float, PitchMaxLag + FrameSamples> weighted_{};
    WeightingFilter openLoopWeighting_;
    WeightingFilter errorWeighting_;  // its memory holds the past coding error
    Synthesis synthesis_;
};

void Encoder::encodeFrame(const int16_t* samples, uint8_t* block) {
    std::copy(input_.begin() + FrameSamples, input_.end(), input_.begin());
    std::copy(samples, samples + FrameSamples, input_.begin() + LpcHistory);

    const Autocorrelation r = analysisAutocorrelation(input_.data());
    FrameCode frame;
    frame.reflection = quantizeReflections(r);
    frame.interpolate = chooseInterpolation(frame);
    chooseLagBases(predictorFromAutocorrelation(r), frame);

    synthesis_.beginFrame(frame);
    for (int s = 0; s < Subframes; ++s)
        frame.subframes[s] = encodeSubframe(s, frame.lagBase[s / 2]);
    synthesis_.endFrame();
    packFrame(frame, block);
}

// Subframes 1 and 2 either keep the previous predictor or blend in the new
// one: whichever leaves less of the speech unpredicted.
bool Encoder::chooseInterpolation(FrameCode frame) const {
    float energy[2] = {};
    for (int blend = 0; blend < 2; ++blend) {
        Synthesis trial = synthesis_;
        frame.interpolate = blend == 1;
        trial.beginFrame(frame);
        for (int s = 0; s < 2; ++s)
            energy[blend] += residualEnergy(trial.subframePredictor(s), frameInput() + s * SubframeSamples,
                                            SubframeSamples);
    }
    return energy[1] < energy[0];
}

void Encoder::chooseLagBases(const std::array<float, LpcOrder>& predictor, FrameCode& frame) {
    std::copy(weighted_.begin() + FrameSamples, weighted_.end(), weighted_.begin());
    float* current = weighted_.data() + PitchMaxLag;
    openLoopWeighting_.setPredictor(predictor, OpenLoopZeroFactor, OpenLoopPoleFactor);
    openLoopWeighting_.filter(frameInput(), current, FrameSamples);
    for (int half = 0; half < 2; ++half) {
        const int lag = openLoopLag(current + half * HalfFrame, HalfFrame);
        frame.lagBase[half] = std::clamp(lag - PitchMinLag - LagBaseBelowEstimate, 0, LagBaseMax);
    }
}

// Analysis by synthesis: the target is what the decoder must add to its
// response to the past (its zero-input response) to reproduce the input,
// seen through the error weighting; pitch prediction and pulses are chosen
// against it, then the subframe is decoded for real.
SubframeCode Encoder::encodeSubframe(int s, int lagBase) {
    const float* x = frameInput() + s * SubframeSamples;
    const Predictor& predictor = synthesis_.subframePredictor(s);
    const std::array<float, LpcOrder> coefficients = toFloat(predictor);

    FilterMemory memory = synthesis_.memory();
    std::array<int16_t, SubframeSamples> silence{}, ringing{};
    synthesize(predictor, synthesis_.tilt(), silence.data(), ringing.data(), memory);

    Signal target{};
    for (int n = 0; n < SubframeSamples; ++n)
        target[n] = x[n] - ringing[n];
    errorWeighting_.setPredictor(coefficients, ErrorZeroFactor, ErrorPoleFactor);
    WeightingFilter targetWeighting = errorWeighting_;
    targetWeighting.filter(target.data(), target.data(), SubframeSamples);

    WeightingFilter responseWeighting;
    responseWeighting.setPredictor(coefficients, ErrorZeroFactor, ErrorPoleFactor);
    const Signal response = weightedImpulseResponse(predictor, synthesis_.tilt(), responseWeighting);

    // The pulses for each of the best pitch predictions; the pair that
    // leaves the least error wins.
    const PulseSearch pulseSearch(response);
    SubframeCode code;
    float bestError = INFINITY;
    for (const PitchChoice& pitch : searchPitch(synthesis_, lagBase, target, response, PitchCandidates)) {
        Signal rest = target;
        for (int n = 0; n < SubframeSamples; ++n)
            rest[n] -= pitch.contribution[n];
        const PulseChoice pulses = pulseSearch.search(rest);
        if (pitch.error + pulses.error < bestError) {
            bestError = pitch.error + pulses.error;
            code.pitch = pitch.code;
            code.pulsePositions = pulses.positions;
            code.pulseLevels = pulses.levels;
            code.pulseScale = pulses.scale;
        }
    }

    std::array<int16_t, SubframeSamples> decoded{};
    synthesis_.decodeSubframe(s, code, lagBase, decoded.data());
    Signal error{};
    for (int n = 0; n < SubframeSamples; ++n)
        error[n] = x[n] - decoded[n];
    errorWeighting_.filter(error.data(), error.data(), SubframeSamples);
    return code;
}

}  // namespace TrueSpeech

TrueSpeechEncoder::TrueSpeechEncoder() : encoder_(std::make_unique<TrueSpeech::Encoder>()) {}
TrueSpeechEncoder::~TrueSpeechEncoder() = default;
TrueSpeechEncoder::TrueSpeechEncoder(TrueSpeechEncoder&&) noexcept = default;
TrueSpeechEncoder& TrueSpeechEncoder::operator=(TrueSpeechEncoder&&) noexcept = default;

void TrueSpeechEncoder::encodeFrame(const int16_t* samples, uint8_t* block) {
    encoder_->encodeFrame(samples, block);
}
