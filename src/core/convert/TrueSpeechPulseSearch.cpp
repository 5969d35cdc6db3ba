#include "core/convert/TrueSpeechSearch.h"

#include <algorithm>
#include <cmath>

namespace TrueSpeech {
namespace {

constexpr int N = SubframeSamples;

// Correlations of the shifted responses: phi[i][j] = sum_n h[n - i] h[n - j].
void responseCorrelation(const Signal& h, ResponseCorrelation& phi) {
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

// The pulse search's view of a subframe: the target seen through the
// response, d[i] = sum_n target[n] h[n - i], and the response's correlations.
struct PulseProblem {
    const Signal& d;
    const ResponseCorrelation& phi;
};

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

PulseSearch::PulseSearch(const Signal& response) : response_(response) {
    responseCorrelation(response, phi_);
}

PulseChoice PulseSearch::search(const Signal& target) const {
    Signal d{};
    for (int i = 0; i < N; ++i)
        for (int n = i; n < N; ++n)
            d[i] += target[n] * response_[n - i];
    const PulseProblem problem{d, phi_};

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
