/*
 * Tests MakeFolderPath, which must create every missing folder of an absolute path and show no
 * message when it succeeds. On failure it must show the warning "Could not Create Destination
 * Folder." and leave nothing made. Each parameterised case runs in a fresh temporary folder. A
 * MessageBoxAnswer answers any box the call raises and records whether one came. The last test
 * covers ReadTypedPath, which reads the text of the first edit box in a widget.
 */
#include "shell/modMakeDir.h"

#include "support/ModalAnswer.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct MadeCase {
    const char* name;
    QStringList foldersBefore;
    QString path;  // below a fresh temporary folder
    QString expectedFolder;
};

class MakeFolderPathMakes : public testing::TestWithParam<MadeCase> {};

TEST_P(MakeFolderPathMakes, TheWholePathQuietly) {
    const MadeCase& c = GetParam();
    QTemporaryDir root;
    for (const QString& folder : c.foldersBefore)
        ASSERT_TRUE(QDir(root.path()).mkpath(folder));
    // Answers Ok so a stray box cannot block the test; seen() afterwards shows whether any box
    // came.
    MessageBoxAnswer noMessage(QMessageBox::Ok);

    EXPECT_TRUE(MakeFolderPath(root.path() + QLatin1Char('/') + c.path));

    EXPECT_TRUE(QFileInfo(root.filePath(c.expectedFolder)).isDir());
    EXPECT_FALSE(noMessage.seen());
}

// Covers trailing and doubled slashes, parents that already exist, and a path that exists whole;
// each case's name becomes the test name.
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

TEST(MakeFolderPath, RootExistsAlready) {
    MessageBoxAnswer noMessage(QMessageBox::Ok);
    EXPECT_TRUE(MakeFolderPath(QStringLiteral("/")));
    EXPECT_FALSE(noMessage.seen());
}

struct FailCase {
    const char* name;
    QString path;  // "%1" stands for a regular file in a fresh temporary folder
};

class MakeFolderPathFails : public testing::TestWithParam<FailCase> {};

TEST_P(MakeFolderPathFails, WithTheMessageAndWithoutMakingAnything) {
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("song.mp3"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    MessageBoxAnswer message(QMessageBox::Ok);

    const QString path = GetParam().path;
    // Only paths holding %1 get the file's path put in; the relative case goes in as written.
    EXPECT_FALSE(MakeFolderPath(path.contains(QLatin1String("%1")) ? path.arg(file) : path));

    EXPECT_TRUE(message.seen());
    EXPECT_EQ(message.text(), QStringLiteral("Could not Create Destination Folder."));
    EXPECT_EQ(message.icon(), QMessageBox::Warning);
    EXPECT_TRUE(QFileInfo(file).isFile());
    // The folder must still hold nothing but the file, so a failed call leaves no partly made path
    // behind.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("song.mp3")});
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MakeFolderPathFails,
    testing::Values(FailCase{"FileHoldsTheName", "%1"},
                    FailCase{"BelowAFile", "%1/Sub"},
                    FailCase{"DeepBelowAFile", "%1/Sub/Deeper/"},
                    // Nothing but a path from the root says where a folder goes.
                    FailCase{"Relative", "sonvale-relative-folder/Sub"},
                    FailCase{"FileWithTrailingSlash", "%1/"}),
    [](const testing::TestParamInfo<FailCase>& info) { return info.param.name; });

TEST(ReadTypedPath, GivesTheTextOfTheFirstEditBox) {
    QWidget chooser;
    // A widget with no edit box yields an empty string.
    EXPECT_EQ(ReadTypedPath(&chooser), QString());
    // Both edits are children of chooser and are deleted with it; only the one added first must be
    // read.
    auto* first = new QLineEdit(QStringLiteral("/home/me/Rips"), &chooser);
    new QLineEdit(QStringLiteral("/other"), &chooser);
    EXPECT_EQ(ReadTypedPath(&chooser), first->text());
}

}  // namespace
