#include "core/skin/RandomHue.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(RandomHue, RoundsToTheNearestDegreeAndHalvesToTheEvenOne) {
    const std::vector<std::pair<double, int>> cases = {
        {0.0, 0},           {0.4 / 360, 0},     {0.5 / 360, 0},   {0.6 / 360, 1},   {1.5 / 360, 2},
        {2.5 / 360, 2},     {3.5 / 360, 4},     {0.25, 90},       {0.5, 180},       {359.4 / 360, 359},
        {359.5 / 360, 360}, {0.9999999, 360},
    };
    for (const auto& [unit, hue] : cases)
        EXPECT_EQ(HueSequence::HueOf(unit), hue) << unit;
}

TEST(RandomHue, EverySequenceDrawsTheSameHues) {
    HueSequence first, second;
    std::vector<int> a, b;
    for (int i = 0; i < 50; ++i) {
        a.push_back(first.NextHue());
        b.push_back(second.NextHue());
    }
    EXPECT_EQ(a, b);
    EXPECT_GT(std::set<int>(a.begin(), a.end()).size(), 40u) << "the hues vary";
}

TEST(RandomHue, UnitsLieInZeroToOneAndHuesCoverTheCircle) {
    HueSequence sequence;
    std::set<int> sixths;
    for (int i = 0; i < 5000; ++i) {
        const double unit = sequence.NextUnit();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
        const int hue = HueSequence::HueOf(unit);
        ASSERT_GE(hue, 0);
        ASSERT_LE(hue, 360);
        sixths.insert(hue % 360 / 60);
    }
    EXPECT_EQ(sixths.size(), 6u);
}

// Each test runs in a process of its own: the program's sequence starts here
// unseeded, as at every start of the program.
TEST(RandomHue, TheProgramsFirstHueIsTheSameAtEveryStart) {
    HueSequence fresh;
    EXPECT_EQ(ProgramHueSequence().NextHue(), fresh.NextHue());
    EXPECT_EQ(ProgramHueSequence().NextHue(), fresh.NextHue());
}

}  // namespace
