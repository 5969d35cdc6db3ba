#include "core/files/MakeFolderPath.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct MadeCase {
    const char* name;
    QStringList foldersBefore;
    QString path;  // below a fresh temporary folder
    QString expectedFolder;
};
void PrintTo(const MadeCase& c, std::ostream* out) { *out << c.name; }

class MakeFolderPathMakes : public testing::TestWithParam<MadeCase> {};

TEST_P(MakeFolderPathMakes, TheWholePathQuietly) {
    const MadeCase& c = GetParam();
    QTemporaryDir root;
    for (const QString& folder : c.foldersBefore)
        ASSERT_TRUE(QDir(root.path()).mkpath(folder));

    EXPECT_TRUE(MakeFolderPath(root.path() + QLatin1Char('/') + c.path));

    EXPECT_TRUE(QFileInfo(root.filePath(c.expectedFolder)).isDir());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MakeFolderPathMakes,
    testing::Values(MadeCase{"Nested", {}, "New/Sub", "New/Sub"},
                    MadeCase{"NestedTrailingSlash", {}, "New/Sub/", "New/Sub"},
                    MadeCase{"BelowExisting", {"New"}, "New/Sub", "New/Sub"},
                    MadeCase{"AlreadyThere", {"New/Sub"}, "New/Sub", "New/Sub"},
                    // The longest existing part ends inside a name ("Music"
                    // is part of "Music2"); the folders after it are still made.
                    MadeCase{"ExistingNameIsPrefix", {"Music"}, "Music2/x", "Music2/x"},
                    MadeCase{"DoubledSlash", {}, "New//Sub", "New/Sub"}),
    [](const testing::TestParamInfo<MadeCase>& info) { return info.param.name; });

TEST(MakeFolderPath, RootExistsAlready) { EXPECT_TRUE(MakeFolderPath(QStringLiteral("/"))); }

struct FailCase {
    const char* name;
    QString path;  // "%1" stands for a regular file in a fresh temporary folder
};
void PrintTo(const FailCase& c, std::ostream* out) { *out << c.name; }

class MakeFolderPathFails : public testing::TestWithParam<FailCase> {};

// The folder chooser tells the user "Could not Create Destination Folder."
// when this fails (tests/gui/files).
TEST_P(MakeFolderPathFails, WithoutMakingAnything) {
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("song.mp3"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    EXPECT_FALSE(MakeFolderPath(GetParam().path.arg(file)));

    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("song.mp3")});
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MakeFolderPathFails,
    testing::Values(FailCase{"FileHoldsTheName", "%1"},
                    FailCase{"BelowAFile", "%1/Sub"},
                    FailCase{"DeepBelowAFile", "%1/Sub/Deeper/"},
                    FailCase{"FileWithTrailingSlash", "%1/"}),
    [](const testing::TestParamInfo<FailCase>& info) { return info.param.name; });

// Nothing but a path from the root says where a folder goes: a relative path
// is refused even when its first folder exists in the current folder.
TEST(MakeFolderPath, RelativePathIsRefused) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Music")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    const bool made = MakeFolderPath(QStringLiteral("Music/Sub"));

    QDir::setCurrent(before);
    EXPECT_FALSE(made);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Music/Sub"))));
}

}  // namespace
