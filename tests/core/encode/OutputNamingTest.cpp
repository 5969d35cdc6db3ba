#include "core/encode/OutputNaming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(OutputNaming, SanitizeReplacesEveryForbiddenCharacterWithABlank) {
    const struct {
        const char* title;
        const char* expected;
    } cases[] = {
        {"AC/DC: Live?", "AC DC  Live "},
        {"a\\b*c<d>e\"f|g", "a b c d e f g"},
        {"../../x", ".. .. x"},
        {"tab\there\nnewline\x01", "tab here newline "},
        {"plain title", "plain title"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.expected)) << c.title;
}

TEST(OutputNaming, NumberFormatPadsTitlesThatReadAsNumbers) {
    const struct {
        const char* title;
        const char* expected;
    } cases[] = {
        {"7", "07"}, {"12", "12"}, {"123", "123"}, {"0", "00"}, {"3.6", "04"}, {"-7", "-07"},
        {"7 ", "7 "}, {" 7", " 7"}, {"7a", "7a"}, {"Track 7", "Track 7"}, {"", ""}, {"inf", "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTitleNumber(c.title), QString(c.expected)) << c.title;
}

TEST(OutputNaming, OutputPathIsFolderFormattedTitleAndExtension) {
    EXPECT_EQ(OutputFilePath("/music/", "7", ".mp3"), "/music/07.mp3");
    EXPECT_EQ(OutputFilePath("/music/", "Intro", ".wav"), "/music/Intro.wav");
}

class FreeNameTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + "/"; }
    ReservedNames reserved;
};

TEST_F(FreeNameTest, FreeTitleIsKept) { EXPECT_EQ(TitleForFreeName(folder(), "Song", ".mp3", reserved), "Song"); }

TEST_F(FreeNameTest, ExistingFileInOtherLetterCaseGainsABlank) {
    touch(dir.filePath("SONG.MP3"));
    EXPECT_EQ(TitleForFreeName(folder(), "Song", ".mp3", reserved), "Song ");
}

TEST_F(FreeNameTest, BlanksAreAddedUntilTheNameIsFree) {
    touch(dir.filePath("Song.mp3"));
    touch(dir.filePath("Song .mp3"));
    EXPECT_EQ(TitleForFreeName(folder(), "Song", ".mp3", reserved), "Song  ");
}

TEST_F(FreeNameTest, NumberTitleChecksBothTheRawAndTheFormattedName) {
    touch(dir.filePath("07.mp3"));
    const QString title = TitleForFreeName(folder(), "7", ".mp3", reserved);
    EXPECT_EQ(title, "7 ");
    EXPECT_EQ(OutputFilePath(folder(), title, ".mp3"), folder() + "7 .mp3");
}

TEST_F(FreeNameTest, EqualTitlesInOneJobGetDistinctFiles) {
    const QString first = TitleForFreeName(folder(), "Same", ".ogg", reserved);
    reserved.insert(first + ".ogg");
    const QString second = TitleForFreeName(folder(), "Same", ".ogg", reserved);
    EXPECT_EQ(first, "Same");
    EXPECT_EQ(second, "Same ");
}

TEST(OutputNaming, OverlongTitlesAreCutToFitAFileNameWithTheExtension) {
    const QString longTitle(300, QChar(0x00e9));  // two bytes each in UTF-8
    const QString cut = FitTitleToFileName(longTitle, ".mp3");
    EXPECT_LE((cut + "    .mp3").toUtf8().size(), 255);
    EXPECT_GT(cut.size(), 100);
    EXPECT_TRUE(longTitle.startsWith(cut));
    EXPECT_EQ(FitTitleToFileName("short", ".mp3"), "short");

    QTemporaryDir dir;
    const QString path = OutputFilePath(dir.path() + "/", cut, ".mp3");
    touch(path);
    EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
