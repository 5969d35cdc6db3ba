#include "core/encode/OutputNaming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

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

using Named = std::pair<QString, QString>;  // the file name, the row's title

class FreeNameTest : public ::testing::Test {
protected:
    QString folder() const { return dir.path() + "/"; }
    // The file name the rule gives the title, and the title the row then carries.
    std::pair<QString, QString> choose(const QString& title, const QString& extension) {
        const auto chosen = ChooseOutputFile(folder(), title, extension, reserved);
        if (!chosen)
            return {"<refused>", "<refused>"};
        EXPECT_TRUE(chosen->path.startsWith(folder()));
        return {chosen->path.mid(folder().size()), chosen->title};
    }
    QTemporaryDir dir;
    ReservedNames reserved;
};

TEST_F(FreeNameTest, FreeTitleIsKept) { EXPECT_EQ(choose("Song", ".mp3"), (Named("Song.mp3", "Song"))); }

TEST_F(FreeNameTest, ExistingFileInOtherLetterCaseGainsABlank) {
    touch(dir.filePath("SONG.MP3"));
    EXPECT_EQ(choose("Song", ".mp3"), (Named("Song .mp3", "Song ")));
}

TEST_F(FreeNameTest, BlanksAreAddedUntilTheNameIsFree) {
    touch(dir.filePath("Song.mp3"));
    touch(dir.filePath("Song .mp3"));
    EXPECT_EQ(choose("Song", ".mp3"), (Named("Song  .mp3", "Song  ")));
}

TEST_F(FreeNameTest, NumberTitleChecksBothTheRawAndTheFormattedName) {
    EXPECT_EQ(choose("7", ".mp3"), (Named("07.mp3", "7")));
    touch(dir.filePath("07.mp3"));
    reserved = ReservedNames();
    EXPECT_EQ(choose("7", ".mp3"), (Named("7 .mp3", "7 ")));
}

TEST_F(FreeNameTest, EqualTitlesInOneJobGetDistinctFiles) {
    EXPECT_EQ(choose("Same", ".ogg").first, "Same.ogg");
    EXPECT_EQ(choose("Same", ".ogg").first, "Same .ogg");
}

// Names are shortened after the number format and the blanks are applied:
// a long title is cut to make room, never refused.
TEST_F(FreeNameTest, LongNamesAreShortenedNeverRefused) {
    const QString filling(251, 'x');  // with ".mp3" exactly 255 bytes
    touch(dir.filePath(filling + ".mp3"));
    const auto [name, title] = choose(filling, ".mp3");
    EXPECT_EQ(name, QString(250, 'x') + " .mp3");
    EXPECT_EQ(title, filling + " ") << "the row keeps the whole title";
    touch(dir.filePath(name));

    const QString twoByteTitle(300, QChar(0x00e9));  // two bytes each in UTF-8
    const QString cut = choose(twoByteTitle, ".wav").first;
    EXPECT_EQ(cut, QString(125, QChar(0x00e9)) + ".wav");
    touch(dir.filePath(cut));

    const QString number = choose("1e308", ".mp3").first;  // 309 digits under "0#"
    EXPECT_EQ(number.toUtf8().size(), 255);
    EXPECT_TRUE(number.startsWith("1000000000")) << number.toStdString();
    touch(dir.filePath(number));
}

TEST(OutputNaming, FittedNamesKeepBlanksAndExtensionWhole) {
    EXPECT_EQ(FittedFileName("Song", 2, ".mp3"), "Song  .mp3");
    EXPECT_EQ(FittedFileName(QString(300, 'a'), 3, ".ogg"), QString(248, 'a') + "   .ogg");
    // A character is never split: four bytes each, 251 bytes of room.
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e");
    EXPECT_EQ(FittedFileName(clef.repeated(70), 0, ".mp3"), clef.repeated(62) + ".mp3");
    EXPECT_EQ(FittedFileName("", 0, ".mp3"), ".mp3");
    EXPECT_EQ(FittedFileName("x", 252, ".mp3"), "");
}

}  // namespace
