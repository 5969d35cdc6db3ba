#pragma once
// The fixed numbers of the TrueSpeech format: every decoder holds these same
// values, so an encoder must use them as they are. Fixed-point conventions:
// Q15 means value / 32768, Q14 value / 16384, Q12 value / 4096.
#include <array>
#include <cstdint>

namespace TrueSpeech {

inline constexpr int FrameSamples = 240;
inline constexpr int FrameBytes = 32;
inline constexpr int SubframeSamples = 60;
inline constexpr int Subframes = FrameSamples / SubframeSamples;
inline constexpr int LpcOrder = 8;

// Reflection coefficients (Q15), one quantiser per coefficient, in rising
// order. The first coefficients get the most levels (5 bits), the last the
// fewest (3 bits). Sign: a coefficient k of this format turns the order-(i-1)
// predictor into the order-i one by a_i = -k and a_j += k * a_(i-j), so k is
// the negated PARCOR coefficient of Levinson's recursion.
inline constexpr std::array<int16_t, 32> ReflectionLevels1 = {
    -32192, -31900, -31538, -31139, -30715, -30242, -29737, -29196,
    -28591, -27934, -27170, -26353, -25471, -24455, -23220, -21806,
    -20086, -18166, -16092, -13876, -11463, -8749,  -5674,  -1901,
    2415,   6858,   10732,  14367,  17913,  21610,  25539,  29621};
inline constexpr std::array<int16_t, 32> ReflectionLevels2 = {
    -24731, -19093, -14973, -11407, -8168, -5196, -2532, -167,
    2139,   4358,   6482,   8522,   10441, 12280, 14054, 15762,
    17375,  18875,  20294,  21607,  22832, 23971, 25068, 26105,
    27092,  27994,  28830,  29613,  30315, 30960, 31578, 32165};
inline constexpr std::array<int16_t, 16> ReflectionLevels3 = {
    -26888, -23628, -20667, -17837, -15183, -12596, -10129, -7650,
    -5133,  -2496,  247,    3104,   6273,   9882,   14187,  19808};
inline constexpr std::array<int16_t, 16> ReflectionLevels4 = {
    -14764, -8462, -4182, -620,  2410,  5183,  7803,  10284,
    12662,  14985, 17311, 19618, 21887, 24144, 26392, 28557};
inline constexpr std::array<int16_t, 16> ReflectionLevels5 = {
    -21529, -17496, -14308, -11482, -8946, -6700, -4574, -2536,
    -472,   1615,   3767,   6072,   8618,  11659, 15266, 19961};
inline constexpr std::array<int16_t, 8> ReflectionLevels6 = {
    -10981, -3794, 1070, 5063, 8800, 12571, 16606, 21381};
inline constexpr std::array<int16_t, 8> ReflectionLevels7 = {
    -19120, -14299, -9856, -5737, -1917, 1874, 6161, 11800};
inline constexpr std::array<int16_t, 8> ReflectionLevels8 = {
    -12560, -6919, -2373, 1606, 5365, 9215, 13679, 19085};

// Bits of each reflection coefficient's index in a frame.
inline constexpr std::array<int, LpcOrder> ReflectionBits = {5, 5, 4, 4, 4, 3, 3, 3};

// The quantiser of reflection coefficient i (0-based) and its size.
inline const int16_t* reflectionLevels(int i) {
    static constexpr std::array<const int16_t*, LpcOrder> levels = {
        ReflectionLevels1.data(), ReflectionLevels2.data(), ReflectionLevels3.data(),
        ReflectionLevels4.data(), ReflectionLevels5.data(), ReflectionLevels6.data(),
        ReflectionLevels7.data(), ReflectionLevels8.data()};
    return levels[i];
}
inline constexpr int reflectionLevelCount(int i) { return 1 << ReflectionBits[i]; }

// Bandwidth expansion of the decoded predictor (Q15): coefficient j is
// scaled by 0.994^(j+1), which widens the formant peaks a little.
inline constexpr std::array<int16_t, LpcOrder> BandwidthExpansion = {
    32571, 32376, 32182, 31989, 31797, 31606, 31416, 31228};

// The decoder's formant postfilter A(z/0.55) / A(z/0.75): the predictor
// coefficients scaled by 0.55^(j+1) for its zeros and 0.75^(j+1) for its
// poles (Q15).
inline constexpr std::array<int16_t, LpcOrder> PostfilterZeroWeights = {
    18022, 9912, 5452, 2998, 1649, 907, 499, 274};
inline constexpr std::array<int16_t, LpcOrder> PostfilterPoleWeights = {
    24576, 18432, 13824, 10368, 7776, 5832, 4374, 3281};

// Weights of subframes 1 and 2 when the frame asks for a gradual change of
// the predictor (Q15): subframe 1 takes 2/3 of the new predictor and 1/3 of
// the previous one, subframe 2 the other way round; subframes 3 and 4 use
// the new predictor alone.
inline constexpr int32_t TwoThirds = 21846;
inline constexpr int32_t OneThird = 10923;

// Long-term (pitch) predictor: the 7-bit code of a subframe is
// step * 25 + gain pair. The lag, counted in samples back from the sample
// being predicted, is 18 + the half-frame's 8-bit lag base + step; the pair
// weighs the samples lag + 1 and lag back (Q14). Code 127 switches the
// predictor off for the subframe.
inline constexpr int PitchGainPairs = 25;
inline constexpr int PitchOffCode = 127;
inline constexpr int PitchMinLag = 18;
inline constexpr int PitchMaxLag = 145;  // decoders clamp longer lags to this
inline constexpr int PitchSteps = 6;     // step 5 reaches gain pairs 0 and 1 only
inline constexpr std::array<std::array<int16_t, 2>, PitchGainPairs> PitchGains = {{
    {-4817, 21049}, {21745, -6999}, {9760, -4546},  {2518, 11328},  {-4171, 11232},
    {16353, 13113}, {17455, -6402}, {17496, -1569}, {-3535, 17371}, {15792, -2299},
    {20347, -261},  {9901, 3292},   {13250, 1849},  {4798, 17314},  {7135, 7998},
    {529, 1942},    {10987, 5695},  {1293, 14904},  {3358, 3448},   {5391, 13126},
    {14500, 2941},  {11613, 8159},  {6583, 10274},  {3481, 7954},   {6476, 3302}}};
// The excitation history the pitch predictor reads: the longest lag plus the
// second tap.
inline constexpr int ExcitationHistory = PitchMaxLag + 1;

// Pulse excitation: each subframe has 7 pulses, 3 in its first 30 samples and
// 4 in its last 30. Their amplitudes share one of 16 scales; each pulse is
// +1, +3, -1 or -3 times that scale (2-bit codes 0 to 3 in that order).
inline constexpr int PulsesInFirstHalf = 3;
inline constexpr int PulsesInSecondHalf = 4;
inline constexpr int PulseCount = PulsesInFirstHalf + PulsesInSecondHalf;
inline constexpr int PulseHalfLength = SubframeSamples / 2;
inline constexpr std::array<int16_t, 16> PulseScales = {
    2, 4, 6, 10, 16, 25, 40, 64, 101, 161, 256, 406, 645, 1024, 1625, 2580};
inline constexpr std::array<int, 4> PulseLevelFactors = {1, 3, -1, -3};

}  // namespace TrueSpeech
