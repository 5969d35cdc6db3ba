#include "core/convert/TrueSpeechFrame.h"

namespace TrueSpeech {
namespace {

constexpr int Words = FrameBytes / 4;

// Fills 32-bit words from the most significant bit down.
class BitWriter {
public:
    void put(uint32_t value, int bits) {
        for (int b = bits - 1; b >= 0; --b) {
            const uint32_t bit = (value >> b) & 1u;
            words_[position_ / 32] |= bit << (31 - position_ % 32);
            ++position_;
        }
    }
    void store(uint8_t* block) const {
        for (int w = 0; w < Words; ++w)
            for (int byte = 0; byte < 4; ++byte)
                block[w * 4 + byte] = uint8_t(words_[w] >> (8 * byte));
    }

private:
    std::array<uint32_t, Words> words_{};
    int position_ = 0;
};

class BitReader {
public:
    explicit BitReader(const uint8_t* block) {
        for (int w = 0; w < Words; ++w)
            words_[w] = uint32_t(block[w * 4]) | uint32_t(block[w * 4 + 1]) << 8 |
                        uint32_t(block[w * 4 + 2]) << 16 | uint32_t(block[w * 4 + 3]) << 24;
    }
    uint32_t get(int bits) {
        uint32_t value = 0;
        for (int b = 0; b < bits; ++b) {
            value = value << 1 | ((words_[position_ / 32] >> (31 - position_ % 32)) & 1u);
            ++position_;
        }
        return value;
    }

private:
    std::array<uint32_t, Words> words_{};
    int position_ = 0;
};

constexpr int PulseLevelBits = 2 * PulseCount;
constexpr int PulsePositionBits = 27;
constexpr int SecondHalfPositionBits = 15;
constexpr int PitchBits = 7;
constexpr int PulseScaleBits = 4;

// n choose k for the small numbers of the pulse enumeration.
constexpr uint32_t choose(int n, int k) {
    if (k < 0 || k > n)
        return 0;
    uint32_t result = 1;
    for (int i = 1; i <= k; ++i)
        result = result * uint32_t(n - k + i) / uint32_t(i);
    return result;
}

// The number of sets that put a pulse at the first free place of a half
// with `free` places left and `pulses` pulses still to place: those sets
// come first, so a code at or beyond it skips the place.
constexpr uint32_t setsWithPulseHere(int free, int pulses) { return choose(free - 1, pulses - 1); }

// One half: the positions (relative to the half) as a code.
uint32_t encodeHalf(const int* positions, int pulses) {
    uint32_t code = 0;
    int next = 0;
    for (int place = 0; place < PulseHalfLength && next < pulses; ++place) {
        if (positions[next] == place)
            ++next;
        else
            code += setsWithPulseHere(PulseHalfLength - place, pulses - next);
    }
    return code;
}

void decodeHalf(uint32_t code, int pulses, int first, std::vector<int>& positions) {
    for (int place = 0; place < PulseHalfLength && pulses > 0; ++place) {
        const uint32_t here = setsWithPulseHere(PulseHalfLength - place, pulses);
        if (code >= here) {
            code -= here;
        } else {
            positions.push_back(first + place);
            --pulses;
        }
    }
}

}  // namespace

void packFrame(const FrameCode& frame, uint8_t* block) {
    BitWriter bits;
    for (int i = LpcOrder - 1; i >= 0; --i)
        bits.put(uint32_t(frame.reflection[i]), ReflectionBits[i]);
    bits.put(frame.interpolate ? 1 : 0, 1);

    bits.put(uint32_t(frame.lagBase[0]) >> 4, 4);
    for (int s = Subframes - 1; s >= 0; --s)
        bits.put(uint32_t(frame.subframes[s].pitch), PitchBits);

    bits.put(uint32_t(frame.lagBase[1]) & 15, 4);
    bits.put(uint32_t(frame.subframes[1].pulseLevels), PulseLevelBits);
    bits.put(uint32_t(frame.subframes[0].pulseLevels), PulseLevelBits);
    bits.put(uint32_t(frame.lagBase[1]) >> 4, 4);
    bits.put(uint32_t(frame.subframes[3].pulseLevels), PulseLevelBits);
    bits.put(uint32_t(frame.subframes[2].pulseLevels), PulseLevelBits);

    for (int s = 0; s < Subframes; ++s) {
        bits.put((uint32_t(frame.lagBase[0]) >> s) & 1, 1);
        bits.put(frame.subframes[s].pulsePositions, PulsePositionBits);
        bits.put(uint32_t(frame.subframes[s].pulseScale), PulseScaleBits);
    }
    bits.store(block);
}

FrameCode unpackFrame(const uint8_t* block) {
    BitReader bits(block);
    FrameCode frame;
    for (int i = LpcOrder - 1; i >= 0; --i)
        frame.reflection[i] = int(bits.get(ReflectionBits[i]));
    frame.interpolate = bits.get(1) != 0;

    frame.lagBase[0] = int(bits.get(4)) << 4;
    for (int s = Subframes - 1; s >= 0; --s)
        frame.subframes[s].pitch = int(bits.get(PitchBits));

    frame.lagBase[1] = int(bits.get(4));
    frame.subframes[1].pulseLevels = int(bits.get(PulseLevelBits));
    frame.subframes[0].pulseLevels = int(bits.get(PulseLevelBits));
    frame.lagBase[1] |= int(bits.get(4)) << 4;
    frame.subframes[3].pulseLevels = int(bits.get(PulseLevelBits));
    frame.subframes[2].pulseLevels = int(bits.get(PulseLevelBits));

    for (int s = 0; s < Subframes; ++s) {
        frame.lagBase[0] |= int(bits.get(1)) << s;
        frame.subframes[s].pulsePositions = bits.get(PulsePositionBits);
        frame.subframes[s].pulseScale = int(bits.get(PulseScaleBits));
    }
    return frame;
}

uint32_t encodePulsePositions(const std::array<int, PulseCount>& positions) {
    std::array<int, PulsesInSecondHalf> second{};
    for (int i = 0; i < PulsesInSecondHalf; ++i)
        second[i] = positions[PulsesInFirstHalf + i] - PulseHalfLength;
    return encodeHalf(positions.data(), PulsesInFirstHalf) << SecondHalfPositionBits |
           encodeHalf(second.data(), PulsesInSecondHalf);
}

std::vector<int> decodePulsePositions(uint32_t code) {
    std::vector<int> positions;
    positions.reserve(PulseCount);
    decodeHalf(code >> SecondHalfPositionBits, PulsesInFirstHalf, 0, positions);
    decodeHalf(code & ((1u << SecondHalfPositionBits) - 1), PulsesInSecondHalf, PulseHalfLength,
               positions);
    return positions;
}

}  // namespace TrueSpeech
