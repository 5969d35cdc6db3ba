#pragma once
// The closed-loop searches of the TrueSpeech encoder for one subframe. Both
// work in the weighted output domain: a candidate excitation is judged by
// the squared difference between the weighted target and the excitation
// passed through the decoder's filters and the weighting filter, whose
// response to a unit pulse is `response`.
#include "core/convert/TrueSpeechAnalysis.h"
#include "core/convert/TrueSpeechFrame.h"
#include "core/convert/TrueSpeechSynthesis.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TrueSpeech {

using Signal = std::array<float, SubframeSamples>;

// The response of the synthesis filter, the postfilter and `weighting` (a
// filter without memory) to a unit pulse.
Signal weightedImpulseResponse(const Predictor& predictor, int tilt, WeightingFilter weighting);

struct PitchChoice {
    int code = PitchOffCode;
    Signal contribution{};  // the prediction through `response`
    float error = 0;        // what it adds to the squared weighted error
};
// The `count` best lag steps and gain pairs (or none) for the next subframe
// of `synthesis` within its half-frame's lag base, best first: every allowed
// lag and gain pair is ranked by a fast estimate, and the best few are
// measured exactly as the decoder will predict them.
std::vector<PitchChoice> searchPitch(const Synthesis& synthesis, int lagBase, const Signal& target,
                                     const Signal& response, int count);

struct PulseChoice {
    uint32_t positions = 0;
    int levels = 0;
    int scale = 0;
    float error = INFINITY;  // what it adds to the squared weighted error
};

// phi[i][j] = sum_n h[n - i] h[n - j] for a response h.
using ResponseCorrelation = std::array<std::array<float, SubframeSamples>, SubframeSamples>;

// Chooses the 7 pulses (3 in each subframe's first half, 4 in its second),
// their shared scale and their levels, for targets seen through one
// response.
class PulseSearch {
public:
    explicit PulseSearch(const Signal& response);
    PulseChoice search(const Signal& target) const;

private:
    Signal response_;
    ResponseCorrelation phi_{};
};

}  // namespace TrueSpeech
