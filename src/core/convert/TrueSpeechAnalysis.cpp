#include "core/convert/TrueSpeechAnalysis.h"

#include "core/convert/TrueSpeechSynthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TrueSpeech {
namespace {

constexpr int WindowRise = LpcWindowLength - 40;

// Half a Hamming window rising to the peak, then a quarter cosine falling to
// zero at the frame's end.
const std::array<float, LpcWindowLength>& analysisWindow() {
    static const auto window = [] {
        std::array<float, LpcWindowLength> w{};
        const int fall = LpcWindowLength - WindowRise;
        for (int n = 0; n < WindowRise; ++n)
            w[n] = float(0.54 - 0.46 * std::cos(std::numbers::pi * n / (WindowRise - 1)));
        for (int m = 0; m < fall; ++m)
            w[WindowRise + m] = float(std::cos(std::numbers::pi / 2 * (m + 1) / fall));
        return w;
    }();
    return window;
}

// A Gaussian lag window (60 Hz wide at 8 kHz) smooths the spectrum's peaks,
// and a noise floor 40 dB down keeps the recursion well conditioned.
const Autocorrelation& lagWindow() {
    static const auto window = [] {
        Autocorrelation w{};
        for (int k = 0; k <= LpcOrder; ++k) {
            const double x = 2 * std::numbers::pi * 60.0 * k / 8000.0;
            w[k] = std::exp(-0.5 * x * x);
        }
        w[0] = 1.0001;
        return w;
    }();
    return window;
}

// The decoder's predictor sums must stay clear of 32-bit overflow: each tap
// meets samples up to 2^15, and eight of them add up.
constexpr int32_t PredictorMagnitudeLimit = 65000;  // sum of |coefficient| in Q12

bool predictorIsSafe(const std::array<int16_t, LpcOrder>& reflections) {
    const StepUpResult result = predictorFromReflections(reflections);
    if (!result.fitsInSixteenBits)
        return false;
    int32_t magnitude = 0;
    for (int16_t c : result.predictor)
        magnitude += std::abs(int32_t(c));
    return magnitude <= PredictorMagnitudeLimit;
}

}  // namespace

Autocorrelation analysisAutocorrelation(const float* samples) {
    const auto& window = analysisWindow();
    std::array<float, LpcWindowLength> windowed{};
    for (int n = 0; n < LpcWindowLength; ++n)
        windowed[n] = samples[n] * window[n];
    Autocorrelation r{};
    for (int k = 0; k <= LpcOrder; ++k) {
        double sum = 0;
        for (int n = k; n < LpcWindowLength; ++n)
            sum += double(windowed[n]) * windowed[n - k];
        r[k] = sum * lagWindow()[k];
    }
    return r;
}

std::array<float, LpcOrder> predictorFromAutocorrelation(const Autocorrelation& r) {
    std::array<double, LpcOrder> a{};
    double error = r[0];
    for (int i = 0; i < LpcOrder && error > 0; ++i) {
        double acc = r[i + 1];
        for (int j = 0; j < i; ++j)
            acc -= a[j] * r[i - j];
        const double k = acc / error;
        const std::array<double, LpcOrder> lower = a;
        for (int j = 0; j < i; ++j)
            a[j] = lower[j] - k * lower[i - 1 - j];
        a[i] = k;
        error *= 1 - k * k;
    }
    std::array<float, LpcOrder> result{};
    for (int i = 0; i < LpcOrder; ++i)
        result[i] = float(a[i]);
    return result;
}

std::array<int, LpcOrder> quantizeReflections(const Autocorrelation& r) {
    // The error filter of the quantised predictor so far: e[n] = sum_j
    // inverse[j] * x[n - j], inverse[0] = 1.
    std::array<double, LpcOrder + 1> inverse{1.0};
    std::array<int16_t, LpcOrder> chosen{};
    std::array<int, LpcOrder> indices{};

    for (int i = 0; i < LpcOrder; ++i) {
        const int order = i + 1;
        // Energy of the forward error, and its correlation with the
        // backward error one order up.
        double forward = 0, cross = 0;
        for (int j = 0; j <= i; ++j) {
            for (int l = 0; l <= i; ++l) {
                forward += inverse[j] * inverse[l] * r[std::abs(j - l)];
                cross += inverse[j] * inverse[l] * r[std::abs(order - j - l)];
            }
        }
        const double best = forward > 0 ? std::clamp(-cross / forward, -1.0, 1.0) : 0.0;

        // Nearest level first; further ones only if the nearer overflow.
        const int16_t* levels = reflectionLevels(i);
        std::array<int, 32> candidates{};
        const int count = reflectionLevelCount(i);
        for (int c = 0; c < count; ++c)
            candidates[c] = c;
        std::sort(candidates.begin(), candidates.begin() + count, [&](int x, int y) {
            return std::abs(levels[x] / 32768.0 - best) < std::abs(levels[y] / 32768.0 - best);
        });
        indices[i] = candidates[0];
        for (int c = 0; c < count; ++c) {
            chosen[i] = levels[candidates[c]];
            if (predictorIsSafe(chosen)) {
                indices[i] = candidates[c];
                break;
            }
        }
        chosen[i] = levels[indices[i]];

        const double k = chosen[i] / 32768.0;
        const std::array<double, LpcOrder + 1> lower = inverse;
        for (int j = 1; j <= order; ++j)
            inverse[j] = lower[j] + k * lower[order - j];
    }
    return indices;
}

void WeightingFilter::setPredictor(const std::array<float, LpcOrder>& predictor, float zeroFactor,
                                   float poleFactor) {
    float zeroWeight = 1, poleWeight = 1;
    for (int j = 0; j < LpcOrder; ++j) {
        zeroWeight *= zeroFactor;
        poleWeight *= poleFactor;
        zeroTaps_[j] = predictor[j] * zeroWeight;
        poleTaps_[j] = predictor[j] * poleWeight;
    }
}

void WeightingFilter::filter(const float* in, float* out, int length) {
    for (int n = 0; n < length; ++n) {
        float value = in[n];
        for (int j = 0; j < LpcOrder; ++j)
            value += poleTaps_[j] * pastOut_[j] - zeroTaps_[j] * pastIn_[j];
        std::copy_backward(pastIn_.begin(), pastIn_.end() - 1, pastIn_.end());
        std::copy_backward(pastOut_.begin(), pastOut_.end() - 1, pastOut_.end());
        pastIn_[0] = in[n];
        pastOut_[0] = value;
        out[n] = value;
    }
}

int openLoopLag(const float* signal, int length) {
    std::array<double, PitchMaxLag + 1> score{};
    for (int lag = PitchMinLag; lag <= PitchMaxLag; ++lag) {
        double corr = 0, energy = 0;
        for (int n = 0; n < length; ++n) {
            corr += double(signal[n]) * signal[n - lag];
            energy += double(signal[n - lag]) * signal[n - lag];
        }
        score[lag] = corr > 0 && energy > 0 ? corr * corr / energy : 0;
    }
    int best = PitchMinLag;
    for (int lag = PitchMinLag + 1; lag <= PitchMaxLag; ++lag)
        if (score[lag] > score[best])
            best = lag;

    // A fraction of the best lag whose normalised correlation is at least
    // 0.85 of the best one's (0.85^2 of the score) is the true period.
    constexpr double Nearly = 0.85 * 0.85;
    for (int divisor = 4; divisor >= 2; --divisor) {
        const int centre = (best + divisor / 2) / divisor;
        int candidate = 0;
        for (int lag = std::max(PitchMinLag, centre - 1); lag <= centre + 1; ++lag)
            if (score[lag] > score[candidate])
                candidate = lag;
        if (candidate != 0 && score[candidate] >= Nearly * score[best])
            return candidate;
    }
    return best;
}

}  // namespace TrueSpeech
