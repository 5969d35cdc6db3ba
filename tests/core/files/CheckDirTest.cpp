#include "core/files/CheckDir.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CheckDirCase {
    const char* name;
    QStringList foldersBefore;  // relative to a fresh temporary folder
    QStringList filesBefore;
    QString path;               // relative; the test puts the temporary folder before it
    QStringList foldersAfter;   // every folder below the temporary folder afterwards
};
void PrintTo(const CheckDirCase& c, std::ostream* out) { *out << c.name; }

QStringList FoldersBelow(const QString& root) {
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << QDir(root).relativeFilePath(it.next());
    folders.sort();
    return folders;
}

QStringList FilesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

class CheckDirTest : public testing::TestWithParam<CheckDirCase> {};

TEST_P(CheckDirTest, MakesEveryMissingFolderAndNothingElse) {
    const CheckDirCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const QString& folder : c.foldersBefore)
        ASSERT_TRUE(QDir(root.path()).mkpath(folder));
    for (const QString& file : c.filesBefore) {
        QFile f(root.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    CheckDir(root.path() + QLatin1Char('/') + c.path);

    QStringList expected = c.foldersAfter;
    expected.sort();
    EXPECT_EQ(FoldersBelow(root.path()), expected);
    EXPECT_EQ(FilesBelow(root.path()), c.filesBefore) << "files are never made or removed";

    // A second call finds everything in place and changes nothing.
    CheckDir(root.path() + QLatin1Char('/') + c.path);
    EXPECT_EQ(FoldersBelow(root.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CheckDirTest,
    testing::Values(
        CheckDirCase{"Nested", {}, {}, "Music/Rips/log.txt", {"Music", "Music/Rips"}},
        CheckDirCase{"PartlyThere", {"Music"}, {}, "Music/Rips/log.txt", {"Music", "Music/Rips"}},
        CheckDirCase{"AllThere", {"Music/Rips"}, {}, "Music/Rips/log.txt", {"Music", "Music/Rips"}},
        CheckDirCase{"DoubledSlashBeforeName", {}, {}, "Music/Rips//log.txt",
                     {"Music", "Music/Rips"}},
        CheckDirCase{"TrailingSlashMakesLastName", {}, {}, "Music/Rips/", {"Music", "Music/Rips"}},
        CheckDirCase{"LastNameIsNeverMade", {}, {}, "Music", {}},
        // Names are looked up as the file system spells them: on a file system
        // that tells letter case apart, "MUSIC" is not "Music".
        CheckDirCase{"OtherLetterCase", {"MUSIC"}, {}, "Music/x.txt", {"MUSIC", "Music"}},
        // A file holding a folder's name counts as present; what lies below
        // it cannot be made and is silently left out.
        CheckDirCase{"FileInTheWay", {}, {"Music"}, "Music/Rips/log.txt", {}},
        CheckDirCase{"FileInTheWayDeeper", {"Music"}, {"Music/Rips"}, "Music/Rips/Disc 1/log.txt",
                     {"Music"}}),
    [](const testing::TestParamInfo<CheckDirCase>& info) { return info.param.name; });

TEST(CheckDir, PathWithoutSlashDoesNothing) {
    const QString name = QStringLiteral("sonvale-checkdir-no-slash");
    ASSERT_FALSE(QFileInfo::exists(name));
    CheckDir(name);
    CheckDir(QString());
    EXPECT_FALSE(QFileInfo::exists(name));
}

}  // namespace
