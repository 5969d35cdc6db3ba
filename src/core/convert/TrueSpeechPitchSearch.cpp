#include "core/convert/TrueSpeechSearch.h"

#include <algorithm>
#include <cmath>

namespace TrueSpeech {
namespace {

constexpr int N = SubframeSamples;

// y = x filtered by the response, zero state: y[n] = sum_k x[k] h[n - k].
Signal convolve(const float* x, const Signal& h) {
    Signal y{};
    for (int k = 0; k < N; ++k) {
        if (x[k] == 0)
            continue;
        for (int n = k; n < N; ++n)
            y[n] += x[k] * h[n - k];
    }
    return y;
}

float dot(const Signal& a, const Signal& b) {
    float sum = 0;
    for (int n = 0; n < N; ++n)
        sum += a[n] * b[n];
    return sum;
}

// An all-pole or all-zero section over a predictor's taps (Q12 integers):
// y[n] = x[n] + sign * sum_j taps[j] * (poles ? y : x)[n - 1 - j].
void section(Signal& signal, const std::array<int32_t, LpcOrder>& taps, float sign, bool poles) {
    const Signal input = signal;
    for (int n = 0; n < N; ++n) {
        float sum = 0;
        for (int j = 0; j < LpcOrder && j < n; ++j)
            sum += float(taps[j]) * (poles ? signal : input)[n - 1 - j];
        signal[n] = input[n] + sign * sum / 4096.0f;
    }
}

std::array<int32_t, LpcOrder> weightedTaps(const Predictor& predictor, const std::array<int16_t, LpcOrder>& weights) {
    std::array<int32_t, LpcOrder> taps{};
    for (int j = 0; j < LpcOrder; ++j)
        taps[j] = (weights[j] * predictor[j]) >> 15;
    return taps;
}

// The pitch candidates measured exactly after the fast ranking.
constexpr int PitchFinalists = 4;

struct PitchEstimate {
    float error = 0;  // change of the squared weighted error
    int code = PitchOffCode;
};

}  // namespace

Signal weightedImpulseResponse(const Predictor& predictor, int tilt, WeightingFilter weighting) {
    Signal h{};
    h[0] = 1;
    std::array<int32_t, LpcOrder> synthesisTaps{};
    std::copy(predictor.begin(), predictor.end(), synthesisTaps.begin());
    section(h, synthesisTaps, +1, true);
    section(h, weightedTaps(predictor, PostfilterZeroWeights), -1, false);
    section(h, weightedTaps(predictor, PostfilterPoleWeights), +1, true);
    const float tiltFactor = float(tilt - (tilt >> 2)) / 65536.0f;
    for (int n = N - 1; n >= 0; --n)
        h[n] = 0.875f * (h[n] + (n > 0 ? tiltFactor * h[n - 1] : 0.0f));
    weighting.filter(h.data(), h.data(), N);
    return h;
}

std::vector<PitchChoice> searchPitch(const Synthesis& synthesis, int lagBase, const Signal& target,
                                     const Signal& response, int count) {
    const auto& history = synthesis.excitationHistory();
    // The past excitation as the predictor reads it, followed by room for
    // its periodic continuation.
    std::array<float, ExcitationHistory + N> past{};
    for (int i = 0; i < ExcitationHistory; ++i)
        past[i] = float(int16_t(history[i]));

    std::array<PitchEstimate, PitchFinalists> finalists{};
    for (int step = 0; step < PitchSteps; ++step) {
        const int lag = PitchMinLag + lagBase + step;
        if (lag > PitchMaxLag)
            break;
        // Fast estimate: where the lag reaches into the subframe itself,
        // the past is simply repeated (the decoder repeats it scaled by the
        // gains, which the exact measurement below accounts for).
        for (int n = 0; n < N; ++n)
            past[ExcitationHistory + n] = past[ExcitationHistory + n - lag];
        const float* older = past.data() + ExcitationHistory - lag - 1;  // tap 1: lag + 1 back
        const float* newer = older + 1;                                   // tap 2: lag back
        const Signal y0 = convolve(older, response);
        const Signal y1 = convolve(newer, response);
        const float c0 = dot(y0, target), c1 = dot(y1, target);
        const float r00 = dot(y0, y0), r01 = dot(y0, y1), r11 = dot(y1, y1);

        const int pairs = std::min(PitchGainPairs, PitchOffCode - step * PitchGainPairs);
        for (int pair = 0; pair < pairs; ++pair) {
            const float g0 = PitchGains[pair][0] / 16384.0f, g1 = PitchGains[pair][1] / 16384.0f;
            const float error = -2 * (g0 * c0 + g1 * c1) + g0 * g0 * r00 + 2 * g0 * g1 * r01 + g1 * g1 * r11;
            auto worst = std::max_element(finalists.begin(), finalists.end(),
                                          [](const auto& a, const auto& b) { return a.error < b.error; });
            if (error < worst->error)
                *worst = {error, step * PitchGainPairs + pair};
        }
    }

    // Switching the predictor off is always a candidate: it changes nothing.
    std::vector<PitchChoice> measured = {PitchChoice{}};
    for (const PitchEstimate& finalist : finalists) {
        if (finalist.code == PitchOffCode)
            continue;
        std::array<int16_t, N> prediction{};
        synthesis.predictPitch(finalist.code, lagBase, prediction.data());
        Signal excitation{};
        std::copy(prediction.begin(), prediction.end(), excitation.begin());
        PitchChoice choice{finalist.code, convolve(excitation.data(), response), 0};
        choice.error = dot(choice.contribution, choice.contribution) - 2 * dot(choice.contribution, target);
        measured.push_back(choice);
    }
    std::sort(measured.begin(), measured.end(), [](const auto& a, const auto& b) { return a.error < b.error; });
    measured.resize(std::min(measured.size(), size_t(count)));
    return measured;
}

}  // namespace TrueSpeech
