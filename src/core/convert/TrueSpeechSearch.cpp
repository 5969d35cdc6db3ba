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

namespace {

using Matrix = std::array<std::array<float, N>, N>;

// Correlations of the shifted responses: phi[i][j] = sum_n h[n - i] h[n - j].
void responseCorrelation(const Signal& h, Matrix& phi) {
    for (int offset = 0; offset < N; ++offset) {
        float sum = 0;
        for (int i = N - 1 - offset; i >= 0; --i) {
            sum += h[N - 1 - i] * h[N - 1 - i - offset];
            phi[i][i + offset] = sum;
            phi[i + offset][i] = sum;
        }
    }
}

// Solves m * x = b for a small symmetric positive definite m (Cholesky),
// with a little added to the diagonal against rounding.
std::array<float, PulseCount> solve(std::array<std::array<float, PulseCount>, PulseCount> m,
                                    std::array<float, PulseCount> b) {
    constexpr int K = PulseCount;
    float trace = 0;
    for (int i = 0; i < K; ++i)
        trace += m[i][i];
    for (int i = 0; i < K; ++i)
        m[i][i] += 1e-6f * trace + 1e-12f;
    for (int i = 0; i < K; ++i) {
        for (int j = 0; j <= i; ++j) {
            float sum = m[i][j];
            for (int k = 0; k < j; ++k)
                sum -= m[i][k] * m[j][k];
            m[i][j] = i == j ? std::sqrt(std::max(sum, 1e-12f)) : sum / m[j][j];
        }
    }
    for (int i = 0; i < K; ++i) {
        for (int k = 0; k < i; ++k)
            b[i] -= m[i][k] * b[k];
        b[i] /= m[i][i];
    }
    for (int i = K - 1; i >= 0; --i) {
        for (int k = i + 1; k < K; ++k)
            b[i] -= m[k][i] * b[k];
        b[i] /= m[i][i];
    }
    return b;
}

}  // namespace

namespace {

}  // namespace

// The pulse search's view of a subframe: the target seen through the
// response, d[i] = sum_n target[n] h[n - i], and the response's correlations.
struct PulseProblem {
    Signal d{};
    Matrix phi{};
};

namespace {

using PulsePositions = std::array<int, PulseCount>;

// Positions one pulse at a time, starting with `first`: each where it
// removes the most error from what the earlier ones left, within its half's
// share.
PulsePositions placeGreedily(const PulseProblem& problem, int first) {
    std::array<int, 2> room = {PulsesInFirstHalf, PulsesInSecondHalf};
    std::array<bool, N> used{};
    Signal left = problem.d;
    PulsePositions positions{};
    for (int k = 0; k < PulseCount; ++k) {
        int best = k == 0 ? first : -1;
        float bestGain = -1;
        for (int n = 0; n < N && k > 0; ++n) {
            if (used[n] || room[n / PulseHalfLength] == 0 || problem.phi[n][n] <= 0)
                continue;
            const float gain = left[n] * left[n] / problem.phi[n][n];
            if (gain > bestGain) {
                bestGain = gain;
                best = n;
            }
        }
        if (best < 0) {  // a response of zeros: any free places do
            for (best = 0; used[best] || room[best / PulseHalfLength] == 0; ++best) {
            }
        }
        used[best] = true;
        --room[best / PulseHalfLength];
        positions[k] = best;
        if (problem.phi[best][best] > 0) {
            const float amplitude = left[best] / problem.phi[best][best];
            for (int n = 0; n < N; ++n)
                left[n] -= amplitude * problem.phi[n][best];
        }
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

struct QuantizedPulses {
    int levels = 0;
    int scale = 0;
    float error = INFINITY;  // change of the squared weighted error
};

// The best amplitudes for these positions together, then the scale and
// levels nearest to them in squared weighted error.
QuantizedPulses quantizePulses(const PulseProblem& problem, const PulsePositions& positions) {
    std::array<std::array<float, PulseCount>, PulseCount> m{};
    std::array<float, PulseCount> rhs{};
    for (int i = 0; i < PulseCount; ++i) {
        rhs[i] = problem.d[positions[i]];
        for (int j = 0; j < PulseCount; ++j)
            m[i][j] = problem.phi[positions[i]][positions[j]];
    }
    const std::array<float, PulseCount> ideal = solve(m, rhs);

    QuantizedPulses best;
    for (int scale = 0; scale < int(PulseScales.size()); ++scale) {
        const float unit = PulseScales[scale];
        std::array<int, PulseCount> level{};
        std::array<float, PulseCount> value{};
        for (int k = 0; k < PulseCount; ++k) {
            float nearest = INFINITY;
            for (int c = 0; c < 4; ++c) {
                const float distance = std::abs(ideal[k] - unit * PulseLevelFactors[c]);
                if (distance < nearest) {
                    nearest = distance;
                    level[k] = c;
                }
            }
            value[k] = unit * PulseLevelFactors[level[k]];
        }
        // error = -2 v.rhs + v' m v, improved one pulse at a time.
        std::array<float, PulseCount> mv{};
        float error = 0;
        for (int i = 0; i < PulseCount; ++i) {
            for (int j = 0; j < PulseCount; ++j)
                mv[i] += m[i][j] * value[j];
        }
        for (int i = 0; i < PulseCount; ++i)
            error += value[i] * (mv[i] - 2 * rhs[i]);
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = 0; k < PulseCount; ++k) {
                int bestLevel = level[k];
                float bestChange = 0;
                for (int c = 0; c < 4; ++c) {
                    const float delta = unit * PulseLevelFactors[c] - value[k];
                    const float change = delta * (2 * mv[k] - 2 * rhs[k] + delta * m[k][k]);
                    if (change < bestChange) {
                        bestChange = change;
                        bestLevel = c;
                    }
                }
                if (bestLevel == level[k])
                    continue;
                const float delta = unit * PulseLevelFactors[bestLevel] - value[k];
                for (int i = 0; i < PulseCount; ++i)
                    mv[i] += m[i][k] * delta;
                value[k] += delta;
                level[k] = bestLevel;
                error += bestChange;
            }
        }
        if (error < best.error) {
            best.error = error;
            best.scale = scale;
            best.levels = 0;
            for (int k = 0; k < PulseCount; ++k)
                best.levels = best.levels << 2 | level[k];
        }
    }
    return best;
}

// The greedy placement depends much on its first pulse: it starts from the
// few most promising places of each half, and the best result counts.
constexpr int FirstPulseTrials = 3;

std::vector<int> firstPulseCandidates(const PulseProblem& problem) {
    std::vector<int> candidates;
    for (int half = 0; half < 2; ++half) {
        std::array<int, PulseHalfLength> places{};
        for (int i = 0; i < PulseHalfLength; ++i)
            places[i] = half * PulseHalfLength + i;
        const auto gain = [&](int n) {
            return problem.phi[n][n] > 0 ? problem.d[n] * problem.d[n] / problem.phi[n][n] : 0.0f;
        };
        std::partial_sort(places.begin(), places.begin() + FirstPulseTrials, places.end(),
                          [&](int a, int b) { return gain(a) > gain(b); });
        candidates.insert(candidates.end(), places.begin(), places.begin() + FirstPulseTrials);
    }
    return candidates;
}

}  // namespace

PulseSearch::PulseSearch(const Signal& response) : response_(response), problem_(std::make_unique<PulseProblem>()) {
    responseCorrelation(response, problem_->phi);
}

PulseSearch::~PulseSearch() = default;

PulseChoice PulseSearch::search(const Signal& target) const {
    PulseProblem& problem = *problem_;
    problem.d = {};
    for (int i = 0; i < N; ++i)
        for (int n = i; n < N; ++n)
            problem.d[i] += target[n] * response_[n - i];

    PulseChoice choice;
    for (int first : firstPulseCandidates(problem)) {
        const PulsePositions positions = placeGreedily(problem, first);
        const QuantizedPulses quantized = quantizePulses(problem, positions);
        if (quantized.error < choice.error) {
            choice.positions = encodePulsePositions(positions);
            choice.levels = quantized.levels;
            choice.scale = quantized.scale;
            choice.error = quantized.error;
        }
    }
    return choice;
}

}  // namespace TrueSpeech
