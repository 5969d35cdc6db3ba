#include "core/convert/TrueSpeechSynthesis.h"

#include <algorithm>

namespace TrueSpeech {
namespace {

// The decoder's arithmetic is 32-bit two's complement with 16-bit storage;
// these make its wrap-arounds explicit (and defined) here.
int32_t wrap32(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }
int16_t wrap16(int32_t value) { return int16_t(value); }

constexpr int32_t SampleLimit = 0x7FFE;
int16_t clampSample(int32_t value) { return int16_t(std::clamp(value, -SampleLimit, SampleLimit)); }

// A 32-bit multiply-accumulate over the 8 taps of a filter memory.
int32_t dot(const std::array<int16_t, LpcOrder>& memory, const std::array<int32_t, LpcOrder>& taps) {
    uint32_t sum = 0;
    for (int k = 0; k < LpcOrder; ++k)
        sum += uint32_t(int32_t(memory[k]) * taps[k]);
    return int32_t(sum);
}

void push(std::array<int16_t, LpcOrder>& memory, int16_t newest) {
    std::copy_backward(memory.begin(), memory.end() - 1, memory.end());
    memory[0] = newest;
}

// Round a Q12 accumulator to a sample, the way the decoder does: add half,
// wrapping like 32-bit arithmetic, and shift.
int32_t roundQ12(int32_t sum) { return wrap32(int64_t(sum) + 0x800) >> 12; }

}  // namespace

StepUpResult predictorFromReflections(const std::array<int16_t, LpcOrder>& reflections) {
    StepUpResult result;
    Predictor& a = result.predictor;
    for (int i = 0; i < LpcOrder; ++i) {
        const Predictor lower = a;
        for (int j = 0; j < i; ++j) {
            const int32_t updated = a[j] + ((lower[i - j - 1] * reflections[i] + 0x4000) >> 15);
            if (updated != wrap16(updated))
                result.fitsInSixteenBits = false;
            a[j] = wrap16(updated);
        }
        // -k in Q12, rounded the decoder's way.
        a[i] = int16_t((8 - reflections[i]) >> 3);
    }
    for (int i = 0; i < LpcOrder; ++i)
        a[i] = int16_t((a[i] * BandwidthExpansion[i]) >> 15);
    return result;
}

void synthesize(const Predictor& predictor, int tilt, const int16_t* excitation, int16_t* out,
                FilterMemory& memory) {
    std::array<int32_t, LpcOrder> taps{};

    // Short-term synthesis 1/A(z), clamped to 16 bits.
    std::array<int16_t, SubframeSamples> synthesized{};
    for (int k = 0; k < LpcOrder; ++k)
        taps[k] = predictor[k];
    for (int n = 0; n < SubframeSamples; ++n) {
        synthesized[n] = clampSample(excitation[n] + roundQ12(dot(memory.synthesis, taps)));
        push(memory.synthesis, synthesized[n]);
    }

    // Postfilter zeros A(z/0.55).
    std::array<int16_t, SubframeSamples> zeroed{};
    for (int k = 0; k < LpcOrder; ++k)
        taps[k] = (PostfilterZeroWeights[k] * predictor[k]) >> 15;
    for (int n = 0; n < SubframeSamples; ++n) {
        const int32_t sum = dot(memory.postZeros, taps);
        push(memory.postZeros, synthesized[n]);
        zeroed[n] = wrap16(synthesized[n] + (wrap32(-int64_t(sum)) >> 12));
    }

    // Postfilter poles 1/A(z/0.75), then the tilt correction
    // y[n] += 0.375 * k1 * y[n-1] and the gain 7/8.
    for (int k = 0; k < LpcOrder; ++k)
        taps[k] = (PostfilterPoleWeights[k] * predictor[k]) >> 15;
    const int32_t tiltFactor = tilt - (tilt >> 2);
    for (int n = 0; n < SubframeSamples; ++n) {
        int32_t sum = wrap32(int64_t(zeroed[n]) * 4096 + dot(memory.postPoles, taps));
        push(memory.postPoles, clampSample(roundQ12(sum)));
        sum = wrap32(int64_t((memory.postPoles[1] * tiltFactor) >> 4) + sum);
        sum = sum - (sum >> 3);
        out[n] = clampSample(roundQ12(sum));
    }
}

void placePulses(const SubframeCode& code, int16_t* pulses) {
    std::fill(pulses, pulses + SubframeSamples, int16_t(0));
    const std::vector<int> positions = decodePulsePositions(code.pulsePositions);
    for (size_t k = 0; k < positions.size(); ++k) {
        const int level = (code.pulseLevels >> (2 * (PulseCount - 1 - int(k)))) & 3;
        pulses[positions[k]] = int16_t(PulseScales[code.pulseScale] * PulseLevelFactors[level]);
    }
}

void Synthesis::beginFrame(const FrameCode& frame) {
    std::array<int16_t, LpcOrder> reflections{};
    for (int i = 0; i < LpcOrder; ++i)
        reflections[i] = reflectionLevels(i)[frame.reflection[i]];
    current_ = predictorFromReflections(reflections).predictor;
    tilt_ = reflections[0];

    for (int i = 0; i < LpcOrder; ++i) {
        if (frame.interpolate) {
            subframePredictors_[0][i] =
                wrap16((current_[i] * TwoThirds + previous_[i] * OneThird + 16384) >> 15);
            subframePredictors_[1][i] =
                wrap16((current_[i] * OneThird + previous_[i] * TwoThirds + 16384) >> 15);
        } else {
            subframePredictors_[0][i] = previous_[i];
            subframePredictors_[1][i] = previous_[i];
        }
    }
    subframePredictors_[2] = current_;
    subframePredictors_[3] = current_;
}

void Synthesis::predictPitch(int pitchCode, int lagBase, int16_t* prediction) const {
    if (pitchCode == PitchOffCode) {
        std::fill(prediction, prediction + SubframeSamples, int16_t(0));
        return;
    }
    const int lag = std::clamp(PitchMinLag + lagBase + pitchCode / PitchGainPairs, 0, PitchMaxLag);
    const auto& gains = PitchGains[pitchCode % PitchGainPairs];
    // The predictor reads its own output once the lag reaches into the
    // subframe being predicted.
    std::array<int16_t, ExcitationHistory + SubframeSamples> past{};
    for (int i = 0; i < ExcitationHistory; ++i)
        past[i] = wrap16(history_[i]);
    for (int n = 0; n < SubframeSamples; ++n) {
        const int at = ExcitationHistory + n;
        const int32_t value = (past[at - lag - 1] * gains[0] + past[at - lag] * gains[1] + 0x2000) >> 14;
        prediction[n] = wrap16(value);
        past[at] = prediction[n];
    }
}

void Synthesis::decodeSubframe(int s, const SubframeCode& code, int lagBase, int16_t* out) {
    std::array<int16_t, SubframeSamples> prediction{};
    std::array<int16_t, SubframeSamples> excitation{};
    predictPitch(code.pitch, lagBase, prediction.data());
    placePulses(code, excitation.data());

    // The history keeps the pitch part at 7/8 of what the synthesis gets.
    std::copy(history_.begin() + SubframeSamples, history_.end(), history_.begin());
    for (int n = 0; n < SubframeSamples; ++n) {
        history_[ExcitationHistory - SubframeSamples + n] =
            excitation[n] + prediction[n] - (prediction[n] >> 3);
        excitation[n] = wrap16(excitation[n] + prediction[n]);
    }
    synthesize(subframePredictors_[s], tilt_, excitation.data(), out, memory_);
}

void Synthesis::endFrame() { previous_ = current_; }

void Synthesis::decodeFrame(const uint8_t* block, int16_t* out) {
    const FrameCode frame = unpackFrame(block);
    beginFrame(frame);
    for (int s = 0; s < Subframes; ++s)
        decodeSubframe(s, frame.subframes[s], frame.lagBase[s / 2], out + s * SubframeSamples);
    endFrame();
}

}  // namespace TrueSpeech
