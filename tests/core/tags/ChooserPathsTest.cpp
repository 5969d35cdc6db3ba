#include "core/tags/ChooserPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(TagFilePath, PutsExactlyOneSeparatorBetweenFolderAndName) {
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"/", "a.mp3", "/a.mp3"},
        {"/ab", "a.mp3", "/ab/a.mp3"},
        {"/music/rock", "b.mp3", "/music/rock/b.mp3"},
        {"/media/cd/", "c.mp3", "/media/cd/c.mp3"},
    };
    for (const auto& [folder, name, expected] : cases)
        EXPECT_EQ(TagFilePath(folder, name), expected) << folder.toStdString();
}

TEST(ChooserDrives, StartWithTheRootAndListEachMountPointOnce) {
    const QStringList drives = chooserDrives();
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_EQ(drives.first(), "/");
    EXPECT_EQ(drives.count("/"), 1);
    QStringList unique = drives;
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

}  // namespace
