#pragma once
// The TrueSpeech encoder's signal analysis: the short-term predictor of a
// frame and its quantisation, the weighting filters, and the open-loop pitch
// estimate.
#include "core/convert/TrueSpeechTables.h"

#include <array>

namespace TrueSpeech {

// The predictor is estimated over the frame and the 80 samples before it,
// with an asymmetric window that peaks 40 samples before the frame's end:
// the new predictor rules the frame's second half alone.
inline constexpr int LpcHistory = 80;
inline constexpr int LpcWindowLength = LpcHistory + FrameSamples;

using Autocorrelation = std::array<double, LpcOrder + 1>;

// The windowed, lag-windowed autocorrelation of LpcWindowLength samples.
Autocorrelation analysisAutocorrelation(const float* samples);

// Predictor coefficients by Levinson's recursion:
// x[n] is predicted as sum_j a[j] * x[n - 1 - j].
std::array<float, LpcOrder> predictorFromAutocorrelation(const Autocorrelation& r);

// Chooses the reflection indices one coefficient after the other: each
// coefficient is the one that minimises the prediction error given the
// already quantised lower orders, rounded to its nearest level. Levels
// whose predictor would overflow the decoder's 16-bit arithmetic are
// avoided.
std::array<int, LpcOrder> quantizeReflections(const Autocorrelation& r);

// A pole-zero filter A(z/g1) / A(z/g2) around a predictor, with memory.
class WeightingFilter {
public:
    void setPredictor(const std::array<float, LpcOrder>& predictor, float zeroFactor, float poleFactor);
    void filter(const float* in, float* out, int length);

private:
    std::array<float, LpcOrder> zeroTaps_{}, poleTaps_{};
    std::array<float, LpcOrder> pastIn_{}, pastOut_{};  // newest first
};

// The lag (PitchMinLag..PitchMaxLag) whose past best matches `length`
// samples from `signal` on; `signal` must have PitchMaxLag samples before
// it. Prefers a fraction of the best lag that matches nearly as well, so that
// a multiple of the true period is not taken for it.
int openLoopLag(const float* signal, int length);

}  // namespace TrueSpeech
