// The TrueSpeech block layout and the pulse position enumeration.
#include "core/convert/TrueSpeechFrame.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace TrueSpeech;

namespace {

// Every code below the number of sets names a different set of the right
// size, and encoding that set gives the code back.
TEST(TrueSpeechFormat, PulsePositionCodesNumberEverySetOnce) {
    constexpr uint32_t FirstHalfSets = 4060;    // 30 choose 3
    constexpr uint32_t SecondHalfSets = 27405;  // 30 choose 4
    std::set<std::vector<int>> seen;
    for (uint32_t first = 0; first < FirstHalfSets; first += 7) {
        for (uint32_t second = first % 5; second < SecondHalfSets; second += 97) {
            const uint32_t code = first << 15 | second;
            const std::vector<int> positions = decodePulsePositions(code);
            ASSERT_EQ(positions.size(), size_t(PulseCount)) << code;
            std::array<int, PulseCount> sorted{};
            for (int k = 0; k < PulseCount; ++k) {
                sorted[k] = positions[k];
                if (k > 0) {
                    ASSERT_LT(positions[k - 1], positions[k]);
                }
                ASSERT_EQ(positions[k] < PulseHalfLength, k < PulsesInFirstHalf);
            }
            ASSERT_EQ(encodePulsePositions(sorted), code);
            ASSERT_TRUE(seen.insert(positions).second) << code;
        }
    }
    // The last sets of each half: the latest places.
    EXPECT_EQ(decodePulsePositions((FirstHalfSets - 1) << 15 | (SecondHalfSets - 1)),
              (std::vector<int>{27, 28, 29, 56, 57, 58, 59}));
    EXPECT_EQ(decodePulsePositions(0), (std::vector<int>{0, 1, 2, 30, 31, 32, 33}));
}

// A code past the last set places fewer pulses, like every decoder.
TEST(TrueSpeechFormat, PulseCodePastTheLastSetPlacesFewerPulses) {
    EXPECT_LT(decodePulsePositions(4095u << 15).size(), size_t(PulseCount));
    EXPECT_LT(decodePulsePositions(32767u).size(), size_t(PulseCount));
}

// Each field lands in the bits where the decoder reads it: words of 32 bits,
// little-endian, filled from the most significant bit.
TEST(TrueSpeechFormat, FieldsLandInTheirBits) {
    struct Case {
        const char* field;
        void (*set)(FrameCode&);
        int byte;
        uint8_t value;
    };
    const Case cases[] = {
        {"interpolate flag", [](FrameCode& f) { f.interpolate = true; }, 0, 0x01},
        {"reflection 1 = 1", [](FrameCode& f) { f.reflection[0] = 1; }, 0, 0x02},
        {"reflection 8 = 4", [](FrameCode& f) { f.reflection[7] = 4; }, 3, 0x80},
        {"lag base 1 = 0x10", [](FrameCode& f) { f.lagBase[0] = 0x10; }, 7, 0x10},
        {"lag base 1 = 0x01", [](FrameCode& f) { f.lagBase[0] = 0x01; }, 19, 0x80},
        {"lag base 1 = 0x08", [](FrameCode& f) { f.lagBase[0] = 0x08; }, 31, 0x80},
        {"pitch of subframe 1 = 1", [](FrameCode& f) { f.subframes[0].pitch = 1; }, 4, 0x01},
        {"pitch of subframe 4 = 64", [](FrameCode& f) { f.subframes[3].pitch = 64; }, 7, 0x08},
        {"lag base 2 = 0x08", [](FrameCode& f) { f.lagBase[1] = 0x08; }, 11, 0x80},
        {"lag base 2 = 0x80", [](FrameCode& f) { f.lagBase[1] = 0x80; }, 15, 0x80},
        {"pulse levels of subframe 1 = 1", [](FrameCode& f) { f.subframes[0].pulseLevels = 1; }, 8, 0x01},
        {"pulse levels of subframe 4 = 1", [](FrameCode& f) { f.subframes[3].pulseLevels = 1; }, 13, 0x40},
        {"pulse scale of subframe 1 = 1", [](FrameCode& f) { f.subframes[0].pulseScale = 1; }, 16, 0x01},
        {"pulse positions of subframe 2 = 1", [](FrameCode& f) { f.subframes[1].pulsePositions = 1; }, 20, 0x10},
    };
    for (const Case& c : cases) {
        FrameCode frame;
        for (auto& subframe : frame.subframes)
            subframe.pitch = 0;
        c.set(frame);
        std::array<uint8_t, FrameBytes> block{};
        packFrame(frame, block.data());
        std::array<uint8_t, FrameBytes> expected{};
        expected[c.byte] = c.value;
        EXPECT_EQ(block, expected) << c.field;
    }
}

TEST(TrueSpeechFormat, RandomFramesSurviveAPackAndUnpack) {
    std::mt19937 random(18);
    for (int i = 0; i < 200; ++i) {
        std::array<uint8_t, FrameBytes> block{};
        for (auto& byte : block)
            byte = uint8_t(random());
        std::array<uint8_t, FrameBytes> again{};
        packFrame(unpackFrame(block.data()), again.data());
        ASSERT_EQ(again, block);
    }
}

}  // namespace
