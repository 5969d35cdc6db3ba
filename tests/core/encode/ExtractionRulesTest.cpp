#include "core/encode/ExtractionRules.h"
#include "support/ScopedHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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
}

TEST(ExtractionRules, AnEmptySaveFolderIsTheUsersMusicFolder) {
    QTemporaryDir home;
    const TestSupport::ScopedHome scopedHome(home.path());
    QDir(home.path()).mkpath(".config");
    QFile dirs(QDir(home.path()).filePath(".config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    dirs.close();
    EXPECT_EQ(MusicFolder(), home.path() + "/Tunes");
    EXPECT_EQ(SaveFolderWithSeparator(""), home.path() + "/Tunes/");
}

TEST(ExtractionRules, OneMessagePerCauseNamesItsTracks) {
    const QString full = "cannot write to a file in \"/music/\": No space left on device";
    const QString read = "read error at sector 900 of track 4 in \"/dev/sr0\"";
    EXPECT_EQ(FailedTracksMessages({{1, full}, {2, full}, {4, read}, {5, full}}),
              (QStringList{"Tracks #01, #02 and #05 could not be extracted: " + full,
                           "Track #04 could not be extracted: " + read}));
    EXPECT_EQ(FailedTracksMessages({{3, full}, {12, full}}),
              QStringList{"Tracks #03 and #12 could not be extracted: " + full});
    EXPECT_TRUE(FailedTracksMessages({}).isEmpty());
}
