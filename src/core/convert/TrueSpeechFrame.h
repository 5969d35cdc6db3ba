#pragma once
// The parameters that one 32-byte TrueSpeech block carries, and their bit
// layout.
#include "core/convert/TrueSpeechTables.h"

#include <array>
#include <cstdint>
#include <vector>

namespace TrueSpeech {

struct SubframeCode {
    int pitch = PitchOffCode;     // step * 25 + gain pair, or PitchOffCode
    uint32_t pulsePositions = 0;  // 27 bits: first-half code << 15 | second-half code
    int pulseLevels = 0;          // 14 bits: 2-bit level codes, first pulse in the top bits
    int pulseScale = 0;           // 4 bits: index into PulseScales
};

struct FrameCode {
    std::array<int, LpcOrder> reflection{};  // index into reflectionLevels(i)
    bool interpolate = false;  // subframes 1 and 2 blend the previous predictor in
    std::array<int, 2> lagBase{};  // 8 bits each: subframes 1-2 and 3-4
    std::array<SubframeCode, Subframes> subframes{};
};

// The block's layout: eight 32-bit words stored little-endian, each read from
// its most significant bit down.
//   word 0: reflection indices 8 down to 1 (3,3,3,4,4,4,5,5 bits), interpolate flag
//   word 1: lag base 1 bits 7-4, pitch codes of subframes 4, 3, 2, 1 (7 bits each)
//   word 2: lag base 2 bits 3-0, pulse levels of subframes 2 and 1
//   word 3: lag base 2 bits 7-4, pulse levels of subframes 4 and 3
//   words 4-7, one per subframe s: lag base 1 bit s, pulse positions (27),
//           pulse scale (4)
void packFrame(const FrameCode& frame, uint8_t* block);
FrameCode unpackFrame(const uint8_t* block);

// Pulse positions as the format enumerates them: the sets of 3 positions in
// 0..29 and of 4 positions in 30..59, each numbered in the combinatorial
// number system (sets with a pulse at the earliest free position first).
// `positions` holds 7 strictly rising positions, 3 of them below 30.
uint32_t encodePulsePositions(const std::array<int, PulseCount>& positions);
// The positions a code places, in order. A code beyond the last set places
// fewer pulses, as every decoder does.
std::vector<int> decodePulsePositions(uint32_t code);

}  // namespace TrueSpeech
