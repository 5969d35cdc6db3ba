#include "core/tags/ChooserPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Shown by a failing check.
void PrintTo(const ChooserFolder& folder, std::ostream* out) {
    *out << "{" << folder.path.toStdString() << ", " << folder.name.toStdString() << ", " << folder.depth
         << (folder.current ? ", current}" : "}");
}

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

// The folder list shows where the chooser is: the chain from the root, the
// current folder marked, then its subfolders one level deeper, by name.
TEST(ChooserFolderList, ShowsTheChainFromTheRootThenTheSubfolders) {
    const QList<ChooserFolder> usrShare = chooserFolderList("/usr/share");
    ASSERT_GE(usrShare.size(), 3);
    EXPECT_EQ(usrShare.mid(0, 3), (QList<ChooserFolder>{{"/", "/", 0, false},
                                                        {"/usr", "usr", 1, false},
                                                        {"/usr/share", "share", 2, true}}));

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("b") && QDir(dir.path()).mkpath("a"));
    const QList<ChooserFolder> temp = chooserFolderList(dir.path());
    const int depth = int(dir.path().count('/'));
    ASSERT_EQ(temp.size(), depth + 3);
    EXPECT_EQ(temp[depth], (ChooserFolder{dir.path(), QFileInfo(dir.path()).fileName(), depth, true}));
    EXPECT_EQ(temp.mid(depth + 1), (QList<ChooserFolder>{{dir.path() + "/a", "a", depth + 1, false},
                                                         {dir.path() + "/b", "b", depth + 1, false}}));

    EXPECT_EQ(chooserFolderList("/").first(), (ChooserFolder{"/", "/", 0, true}));
}

}  // namespace
