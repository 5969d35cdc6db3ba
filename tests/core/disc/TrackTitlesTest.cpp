#include "core/disc/SpeedList.h"
#include "core/disc/TitleCache.h"
#include "core/disc/TrackTitles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CaseExample {
    QString (*rule)(const QString&);
    const char* input;
    const char* expected;
};

TEST(TrackTitles, CaseCommands) {
    const CaseExample examples[] = {
        {CapitalizeTitle, "rock-n-roll (LIVE)", "Rock-n-roll (live)"},
        {CapitalizeTitle, "o'neil", "O'neil"},
        {CapitalizeTitle, "the end", "The End"},
        {CapitalizeTitle, "AC/DC", "Ac/dc"},
        {CapitalizeTitle, "a\tb\nc\rd  e", "A\tB\nC\rD  E"},
        {CapitalizeTitle, "1st place", "1st Place"},
        {CapitalizeTitle, "", ""},
        {SentenceCaseTitle, "hELLO wORLD", "Hello world"},
        {SentenceCaseTitle, "", ""},
        {UpperCaseTitle, "straße café", "STRASSE CAFÉ"},
        {LowerCaseTitle, "ÉTÉ Mix", "été mix"},
    };
    for (const auto& e : examples)
        EXPECT_EQ(e.rule(QString::fromUtf8(e.input)), QString::fromUtf8(e.expected)) << e.input;
}

TEST(TrackTitles, DefaultTitleAndNumberColumn) {
    EXPECT_EQ(DefaultTitle(7), "Track 7");
    EXPECT_EQ(DefaultTitle(12), "Track 12");
    EXPECT_EQ(TrackNumberText(7), "07");
    EXPECT_EQ(TrackNumberText(12), "12");
    EXPECT_EQ(TrackNumberText(99), "99");
}

QStringList speedTexts(int maxSpeed) {
    QStringList texts;
    for (const auto& entry : SpeedListFor(maxSpeed))
        texts << entry.text;
    return texts;
}

TEST(SpeedList, DoublesUpToFourThenStepsByFour) {
    EXPECT_EQ(speedTexts(0), QStringList({"AUTO"}));
    EXPECT_EQ(speedTexts(4), QStringList({"AUTO", "X1", "X2", "X4"}));
    EXPECT_EQ(speedTexts(10), QStringList({"AUTO", "X1", "X2", "X4", "X8"}));
    EXPECT_EQ(speedTexts(32), QStringList({"AUTO", "X1", "X2", "X4", "X8", "X12", "X16", "X20", "X24",
                                           "X28", "X32"}));
    EXPECT_EQ(SpeedListFor(32).back().factor, 32);
    EXPECT_EQ(SpeedListFor(32).front().factor, 0);
}

class TitleCacheFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("abc.db"); }
    void writeRaw(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readRaw() {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(TitleCacheFileTest, WritesOneCrLfLinePerRowIncludingEmptyTitles) {
    ASSERT_TRUE(WriteTitleCacheFile(path(), {"Intro", "", QString::fromUtf8("Café ☕")}));
    EXPECT_EQ(readRaw(), QByteArray("Intro\r\n\r\nCaf\xc3\xa9 \xe2\x98\x95\r\n"));
}

TEST_F(TitleCacheFileTest, EmptyLinesTakeNoRowAndMissingLinesKeepTitles) {
    struct Case {
        QByteArray file;
        QStringList expected;
    } cases[] = {
        {"A\r\n\r\nC\r\n", {"A", "C", "Track 3"}},
        {"A\r\n", {"A", "Track 2", "Track 3"}},
        {"A\r\nB\r\nC\r\nD\r\nE\r\n", {"A", "B", "C"}},
        // Lines end at CR LF only: a lone CR or LF stays in its title.
        {"A\nB", {"A\nB", "Track 2", "Track 3"}},
        {"Caf\xc3\xa9\rCR\r\nB\r\n", {QString::fromUtf8("Caf\xc3\xa9\rCR"), "B", "Track 3"}},
        // A line that is not UTF-8 was written in the Windows code page.
        {"Caf\xe9\r\n\x80 \x93Quoted\x94 \x81\r\nok\r\n",
         {QString::fromUtf8("Caf\xc3\xa9"), QString::fromUtf8("\xe2\x82\xac \xe2\x80\x9cQuoted\xe2\x80\x9d \xc2\x81"),
          "ok"}},
    };
    for (const auto& c : cases) {
        writeRaw(c.file);
        QStringList titles{"Track 1", "Track 2", "Track 3"};
        ASSERT_TRUE(ReadTitleCacheFile(path(), titles));
        EXPECT_EQ(titles, c.expected) << c.file.toStdString();
    }
}

TEST_F(TitleCacheFileTest, OverlongLineBecomesATitleAndKeepsEveryRow) {
    const QByteArray longLine(100000, 'x');
    writeRaw(longLine + "\r\nB\r\n");
    QStringList titles{"Track 1", "Track 2"};
    ASSERT_TRUE(ReadTitleCacheFile(path(), titles));
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0].size(), 100000);
    EXPECT_EQ(titles[1], "B");
}

TEST_F(TitleCacheFileTest, UnreadableOrUnwritableFileChangesNothing) {
    QStringList titles{"Track 1"};
    EXPECT_FALSE(ReadTitleCacheFile(dir.filePath("missing.db"), titles));
    EXPECT_EQ(titles, QStringList{"Track 1"});
    writeRaw("not a folder");
    EXPECT_FALSE(WriteTitleCacheFile(path() + "/under-a-file.db", {"A"}));
}

}  // namespace
