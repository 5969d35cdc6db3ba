// Taking a record's titles into the rows, and filling a submission from them.
#include "core/cddb/CddbImport.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Builds a record whose disc fields are fixed and whose tracks are the given ones. The artist,
// title, genre, id and playing time here are the values kBlock prints, so every case below shares
// one header.
CddbDisc record(const QList<CddbTrack>& tracks) {
    CddbDisc disc;
    disc.FullTitle = "A / T";
    disc.DiscArtist = "A";
    disc.DiscTitle = "T";
    disc.Genre = "rock";
    disc.CddbDiscId = "0a0b0c03";
    disc.PlayingTime = "6:40";
    disc.LengthSeconds = 400;
    disc.Tracks = tracks;
    return disc;
}

// Holds the header ImportMatch writes before the track lines. %1 takes the record's track count,
// not the row count. Every line ends in CRLF, and an empty line separates the header from the
// tracks.
const QString kBlock = "Number of Tracks: %1\r\nPlaying Time: 6:40 (400 seconds)\r\nYear: \r\nTitle: T\r\nArtist: A\r\n"
                       "Genre: rock\r\nDisc ID: 0a0b0c03\r\nExtended Genre: \r\nExtended CD Info: \r\n\r\n";

TEST(CddbImport, RecordTitlesGoToTheRows) {
    // Every case starts from the rows r1 to r3. In "more tracks" the record has five tracks for
    // three rows, so complete is false. Its lines run to "4 - d", the first track without a row,
    // and that line comes without d's extended info. Rows past the record's end keep their titles.
    // An empty record title becomes "Track N", as in "Track 2".
    const struct {
        const char* name;
        QList<CddbTrack> tracks;
        QStringList rowsAfter;
        QString lines;
        bool complete;
    } cases[] = {
        {"as many tracks as rows", {{"a", "", 150}, {"b", "more", 300}, {"c", "", 450}}, {"a", "b", "c"},
         "1 - a\r\n2 - b\r\nExtended info: more\r\n3 - c\r\n", true},
        {"fewer tracks", {{"a", "", 150}}, {"a", "r2", "r3"}, "1 - a\r\n", true},
        {"more tracks", {{"a", "", 1}, {"b", "", 2}, {"c", "x", 3}, {"d", "y", 4}, {"e", "", 5}}, {"a", "b", "c"},
         "1 - a\r\n2 - b\r\n3 - c\r\nExtended info: x\r\n4 - d\r\n", false},
        {"a track without a title", {{"a", "", 1}, {"", "", 2}}, {"a", "Track 2", "r3"}, "1 - a\r\n2 - \r\n", true},
        {"no tracks", {}, {"r1", "r2", "r3"}, "", true},
    };
    for (const auto& c : cases) {
        QStringList rows = {"r1", "r2", "r3"};
        // ImportMatch overwrites the titles in rows in place and returns the text and whether
        // every record track had a row.
        const MatchImport import = ImportMatch(record(c.tracks), rows);
        EXPECT_EQ(rows, c.rowsAfter) << c.name;
        // The header counts all of the record's tracks, so "more tracks" prints "Number of Tracks:
        // 5" above three titled rows.
        EXPECT_EQ(import.text, kBlock.arg(c.tracks.size()) + c.lines) << c.name;
        EXPECT_EQ(import.complete, c.complete) << c.name;
    }
}

TEST(CddbImport, AlbumDataPrefersTheFreeTextGenre) {
    CddbDisc disc = record({});
    disc.DiscYear = "1999";
    // With no extended genre set, the album genre is the record's CDDB genre, "rock"; once
    // ExtendedGenre is set, it takes that genre's place.
    EXPECT_EQ(AlbumDataOf(disc), (AlbumData{"A", "T", "1999", "rock"}));
    disc.ExtendedGenre = "Progressive Rock";
    EXPECT_EQ(AlbumDataOf(disc), (AlbumData{"A", "T", "1999", "Progressive Rock"}));
}

TEST(CddbImport, SubmissionsNeedEveryRowNamed) {
    const struct {
        QStringList titles;
        int untitled;
    } cases[] = {
        {{"One", "Two"}, 0},
        {{"One", "Track 2"}, 2},
        {{"Track 1", "Track 2"}, 1},
        {{"Track 2", "Track 1"}, 0},  // another row's default title is a title
        {{"track 1", "TRACK 2"}, 0},  // so is one that differs in case
        {{"Track 01"}, 0},
        {{}, 0},
    };
    // FirstUntitledRow returns the 1-based number of the first row whose title is exactly its own
    // default, or 0 when there is none. For {"Track 1", "Track 2"}, row 1 already matches "Track
    // 1", so the result is 1. For {"One", "Track 2"}, the first match is row 2.
    for (const auto& c : cases)
        EXPECT_EQ(FirstUntitledRow(c.titles), c.untitled) << c.titles.join('|').toStdString();
}

TEST(CddbImport, SubmissionRecordTakesRowsAndFieldsAsGiven) {
    const CddbDisc asRead = record({{"Track 1", "", 150}, {"Track 2", "", 300}});
    QString error;
    // The six fields run artist, title, year, genre, then two more that the submission test shows
    // as the DGENRE and EXTD lines. Titles stay untrimmed, and the third row has no track to land
    // on. Frame offsets and the disc id come from the record read, and SubmitOption comes back as
    // 1.
    const auto disc = SubmissionRecord(asRead, {" One ", "Two", "Three"}, {"", "", "2002", "newage", "", ""}, &error);
    ASSERT_TRUE(disc) << error.toStdString();
    EXPECT_EQ(disc->Tracks[0].Title, " One ");
    EXPECT_EQ(disc->Tracks[0].FrameOffset, 150);
    EXPECT_EQ(disc->Tracks[1].Title, "Two");
    EXPECT_EQ(disc->DiscArtist, "");
    EXPECT_EQ(disc->DiscTitle, "");
    EXPECT_EQ(disc->DiscYear, "2002");
    EXPECT_EQ(disc->Genre, "newage");
    EXPECT_EQ(disc->SubmitOption, 1);
    EXPECT_EQ(disc->CddbDiscId, "0a0b0c03");

    // One row for two tracks gives no record, and the error names both counts.
    EXPECT_FALSE(SubmissionRecord(asRead, {"Only one"}, {}, &error));
    EXPECT_EQ(error, "The disc has 2 tracks, more than the track list has rows (1).");
}

}  // namespace
