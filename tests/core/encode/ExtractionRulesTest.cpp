#include "core/encode/ExtractionRules.h"

#include <gtest/gtest.h>

TEST(ExtractionRules, TrackPercentRoundsHalvesToEven) {
    const struct {
        long position, first, end;
        int expected;
    } cases[] = {
        {100, 100, 300, 0},  {200, 100, 300, 50}, {300, 100, 300, 100},
        {101, 100, 300, 0},  // 0.5 -> 0
        {103, 100, 300, 2},  // 1.5 -> 2
        {105, 100, 300, 2},  // 2.5 -> 2
        {107, 100, 300, 4},  // 3.5 -> 4
        {1, 0, 3, 33},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrackPercent(c.position, c.first, c.end), c.expected) << c.position;
    EXPECT_FALSE(TrackPercent(5, 5, 5).has_value());
}

TEST(ExtractionRules, ElapsedSecondsFitInSixteenBits) {
    EXPECT_EQ(ElapsedSecondsShown(0), 0);
    EXPECT_EQ(ElapsedSecondsShown(75), 75);
    EXPECT_EQ(ElapsedSecondsShown(-12), 12);
    EXPECT_EQ(ElapsedSecondsShown(32767), 32767);
    EXPECT_EQ(ElapsedSecondsShown(32768), 0);
}

TEST(ExtractionRules, PanelTextAndSaveFolder) {
    EXPECT_EQ(TrackProgressText(7, "1:02.10", "3:45.00"), "Track 07     1:02.10 / 3:45.00");
    EXPECT_EQ(SaveFolderWithSeparator("/music"), "/music/");
    EXPECT_EQ(SaveFolderWithSeparator("/music/"), "/music/");
    EXPECT_EQ(SaveFolderWithSeparator(""), "/");
}
