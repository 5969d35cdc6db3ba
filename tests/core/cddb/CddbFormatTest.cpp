// The CDDB protocol's texts without a server: reply framing, the xmcd record
// both ways, query, genre and site answers.
#include "core/cddb/CddbReply.h"
#include "core/cddb/CddbXmcd.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct FramingCase {
    const char* name;
    QByteArray data;
    // 0 means more data is needed, -1 means the data is not a CDDB answer, and a positive value is
    // the length of one complete answer.
    qsizetype expected;  // CddbReplyLength
};

TEST(CddbFormat, ReplyFraming) {
    const QByteArray list = "210 OK, list follows\r\nrock\r\njazz\r\n.\r\n";
    // A status line is three digits and a blank. A 21x answer is a list ended by a line holding
    // only ".", and anything after that end is not counted. The single-line case is 23 characters
    // plus CRLF, giving 25. A status line that grows to 2000 characters without a line end is
    // rejected instead of waited on.
    const FramingCase cases[] = {
        {"single line", "200 rock 0a0b0c03 A / B\r\n", 25},
        {"single line, LF only", "202 No match found.\n", 20},
        {"list with its end", list, list.size()},
        {"list with more after it", list + "junk", list.size()},
        {"list without its end", "210 OK, list follows\r\nrock\r\njazz\r\n", 0},
        {"list cut inside a line", "210 OK\r\nro", 0},
        {"status line not complete", "21", 0},
        {"status line without end", "200 rock 0a0b0c03 The Art", 0},
        {"a dot inside a line does not end it", "210 OK\r\n.. x\r\n", 0},
        {"letters", "<html>", -1},
        {"code not followed by a blank", "2000 x\r\n", -1},
        {"binary", QByteArray("\x01\x02\x03\xff", 4), -1},
        {"HTTP status line", "HTTP/1.0 200 OK\r\n", -1},
        {"endless status line", "200 " + QByteArray(2000, 'x'), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CddbReplyLength(c.data), c.expected) << c.name;
}

TEST(CddbFormat, ReplyLinesAreDecodedAndUnstuffed) {
    QString error;
    // Tests the status line kept whole, its code parsed, UTF-8 decoded, a leading ".." reduced to
    // ".", and an empty line kept as a line.
    const auto reply =
        ParseCddbReply("210 OK\r\nCaf\xc3\xa9\r\n..dotted\r\n\r\n.\r\n", &error);
    ASSERT_TRUE(reply) << error.toStdString();
    EXPECT_EQ(reply->code, 210);
    EXPECT_EQ(reply->status, "210 OK");
    EXPECT_EQ(reply->lines, (QStringList{QString::fromUtf8("Caf\u00e9"), ".dotted", ""}));

    // Old records in Latin-1 are read as Latin-1, not as broken UTF-8.
    const auto latin = ParseCddbReply("210 OK\r\nCaf\xe9\r\n.\r\n", &error);
    ASSERT_TRUE(latin);
    EXPECT_EQ(latin->lines, QStringList{QString::fromUtf8("Caf\u00e9")});

    EXPECT_FALSE(ParseCddbReply("210 OK\r\nrock\r\n", &error));
    EXPECT_EQ(error, "The CDDB server's answer ended before it was complete.");
    EXPECT_FALSE(ParseCddbReply("<html>\x01", &error));
    // The unprintable byte shows as '?' in the quoted text.
    EXPECT_EQ(error, "The CDDB server sent something that is not a CDDB answer: \"<html>?\".");
}

TEST(CddbFormat, QueryAnswers) {
    QString error;
    // Chains the two parsers so each case is one call; error holds the message from whichever step
    // failed.
    auto parse = [&](const QByteArray& data) {
        const auto reply = ParseCddbReply(data, &error);
        return reply ? ParseQueryReply(*reply, &error) : std::nullopt;
    };
    // The category and the disc id are lower-cased.
    const auto one = parse("200 Rock 0A0B0C03 Artist / Title\r\n");
    ASSERT_TRUE(one) << error.toStdString();
    ASSERT_EQ(one->size(), 1);
    EXPECT_EQ(one->at(0).category, "rock");
    EXPECT_EQ(one->at(0).discId, "0a0b0c03");
    EXPECT_EQ(one->at(0).title, "Artist / Title");

    // A 211 answer lists several inexact matches; a title is whatever follows the disc id.
    const auto several = parse("211 Found inexact matches\r\njazz 0a0b0c03 A / B\r\nmisc 12345678 C\r\n.\r\n");
    ASSERT_TRUE(several);
    ASSERT_EQ(several->size(), 2);
    EXPECT_EQ(several->at(1).category, "misc");
    EXPECT_EQ(several->at(1).title, "C");

    // "No match" is an empty list, not a failure.
    const auto none = parse("202 No match found.\r\n");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());

    EXPECT_FALSE(parse("409 No handshake.\r\n"));
    EXPECT_EQ(error, "The CDDB server answered \"409 No handshake.\".");
    // A category that could change the next command is not a match.
    EXPECT_FALSE(parse("210 Found\r\nrock&cmd=x 0a0b0c03 A\r\n.\r\n"));
    EXPECT_EQ(error, "The CDDB server's list of matches holds a line that does not belong there: "
                     "\"rock&cmd=x 0a0b0c03 A\".");
}

// Offsets are read from the comment lines after "# Track frame offsets:", whatever whitespace
// follows the '#'. Repeated DTITLE and TTITLEn lines are joined. The escapes \n and \t become
// blanks, "\\" becomes one backslash, and an unknown escape such as \q stays as written.
TEST(CddbFormat, RecordFields) {
    const QStringList lines = {
        "# xmcd",
        "#",
        "# Track frame offsets:",
        "#\t150",
        "#       10000",
        "#20000",
        "#",
        "# Disc length: 400 seconds",
        "#",
        "# Revision: 7",
        "DISCID=0a0b0c03",
        "DTITLE=The Artist / The Al",
        "DTITLE=bum",
        "DYEAR=1999",
        "DGENRE=Progressive Rock",
        "TTITLE0=First\\nline\\twith tab",
        "TTITLE1=Back\\\\slash and \\q",
        "TTITLE2=Cont",
        "TTITLE2=inued",
        "TTITLE150=not a track",
        "EXTD=Notes",
        "EXTT0=About one",
        "EXTT1=",
        "PLAYORDER=",
    };
    const CddbDisc disc = ParseCddbRecord(lines, "rock", "0a0b0c03");
    EXPECT_EQ(disc.FullTitle, "The Artist / The Album");
    EXPECT_EQ(disc.DiscArtist, "The Artist");
    EXPECT_EQ(disc.DiscTitle, "The Album");
    EXPECT_EQ(disc.DiscYear, "1999");
    // The category given to the parser is the genre; DGENRE is the extended genre.
    EXPECT_EQ(disc.Genre, "rock");
    EXPECT_EQ(disc.ExtendedGenre, "Progressive Rock");
    EXPECT_EQ(disc.ExtendedInfo, "Notes");
    EXPECT_EQ(disc.CddbDiscId, "0a0b0c03");
    EXPECT_EQ(disc.LengthSeconds, 400);
    // 400 seconds is 6 minutes 40.
    EXPECT_EQ(disc.PlayingTime, "6:40");
    EXPECT_EQ(disc.Revision, 7);
    // Three offsets give three tracks, and TTITLE150 adds none.
    ASSERT_EQ(disc.Tracks.size(), 3);
    EXPECT_EQ(disc.Tracks[0].Title, "First line with tab");
    EXPECT_EQ(disc.Tracks[0].ExtdInfo, "About one");
    EXPECT_EQ(disc.Tracks[0].FrameOffset, 150);
    EXPECT_EQ(disc.Tracks[1].Title, "Back\\slash and \\q");
    EXPECT_EQ(disc.Tracks[1].FrameOffset, 10000);
    EXPECT_EQ(disc.Tracks[2].Title, "Continued");
    EXPECT_EQ(disc.Tracks[2].FrameOffset, 20000);
}

TEST(CddbFormat, RecordTrackCountAndOddTitles) {
    // Titles beyond the offsets add tracks; a title without " / " names
    // artist and disc alike; control characters become blanks.
    const CddbDisc disc = ParseCddbRecord(
        {"# Track frame offsets:", "#150", "DTITLE=Solo", "TTITLE0=a\x01" "b", "TTITLE3=d\x7f" "e"}, "misc",
        "00000001");
    EXPECT_EQ(disc.DiscArtist, "Solo");
    EXPECT_EQ(disc.DiscTitle, "Solo");
    ASSERT_EQ(disc.Tracks.size(), 4);
    EXPECT_EQ(disc.Tracks[0].Title, "a b");
    EXPECT_EQ(disc.Tracks[1].Title, "");
    EXPECT_EQ(disc.Tracks[3].Title, "d e");
    EXPECT_EQ(disc.Tracks[3].FrameOffset, 0);
    // Without a "Disc length" line the length is 0, shown as "0:00".
    EXPECT_EQ(disc.LengthSeconds, 0);
    EXPECT_EQ(disc.PlayingTime, "0:00");

    // A huge field keeps its first kMaxCddbFieldChars characters.
    QStringList huge{"DTITLE=A / B"};
    // 200 lines of 250 characters would join to 50000 characters.
    for (int i = 0; i < 200; ++i)
        huge << "TTITLE0=" + QString(250, QLatin1Char('x'));
    const CddbDisc big = ParseCddbRecord(huge, "misc", "00000001");
    ASSERT_EQ(big.Tracks.size(), 1);
    EXPECT_EQ(big.Tracks[0].Title, QString(kMaxCddbFieldChars, QLatin1Char('x')));
}

TEST(CddbFormat, SubmittedRecordReadsBackAndCannotBeSplicedInto) {
    CddbDisc disc;
    disc.CddbDiscId = "0a0b0c03";
    disc.LengthSeconds = 400;
    disc.DiscArtist = QString::fromUtf8("Bj\u00f6rk");
    disc.DiscTitle = "Title";
    disc.DiscYear = "2002";
    disc.ExtendedGenre = "Art pop";
    disc.ExtendedInfo = "line one\nTTITLE1=injected";
    disc.Revision = 2;
    const QString longTitle = QString::fromUtf8("\u00e9").repeated(300) + "\\end";
    // Track titles hold a line break followed by what looks like another key, a title of 300
    // two-byte UTF-8 characters plus a backslash, a literal backslash-n and a tab.
    disc.Tracks = {{"One\nTTITLE1=evil", "", 150}, {longTitle, "x\\ny", 10000}, {"Tab\there", "", 20000}};

    // The second argument is the text written after "Submitted via:".
    const QByteArray record = WriteCddbRecord(disc, "Sonvale 3.5");
    for (const QByteArray& line : record.split('\n'))
        EXPECT_LE(line.size(), 256) << line.constData();
    EXPECT_TRUE(record.contains("DTITLE=Bj\xc3\xb6rk / Title\n"));
    EXPECT_TRUE(record.contains("# Submitted via: Sonvale 3.5\n"));
    EXPECT_TRUE(record.contains("# Revision: 2\n"));
    // The line break is written as the escape \n, so "TTITLE1=evil" stays inside track 0's value
    // instead of becoming a line of its own.
    EXPECT_TRUE(record.contains("TTITLE0=One\\nTTITLE1=evil\n"));
    EXPECT_TRUE(record.endsWith("PLAYORDER=\n"));

    QStringList lines = QString::fromUtf8(record).split('\n');
    const CddbDisc back = ParseCddbRecord(lines, "rock", "0a0b0c03");
    ASSERT_EQ(back.Tracks.size(), 3);
    // Read back, line breaks are blanks; nothing else changed.
    EXPECT_EQ(back.Tracks[0].Title, "One TTITLE1=evil");
    // The long title comes back whole: its split over several lines broke neither a character nor
    // the final backslash.
    EXPECT_EQ(back.Tracks[1].Title, longTitle);
    // The literal backslash-n reads back unchanged, so the writer escaped the backslash.
    EXPECT_EQ(back.Tracks[1].ExtdInfo, "x\\ny");
    EXPECT_EQ(back.Tracks[2].Title, "Tab here");
    EXPECT_EQ(back.Tracks[2].FrameOffset, 20000);
    EXPECT_EQ(back.ExtendedInfo, "line one TTITLE1=injected");
    EXPECT_EQ(back.DiscArtist, disc.DiscArtist);
    EXPECT_EQ(back.LengthSeconds, 400);
}

TEST(CddbFormat, GenreAndSiteAnswers) {
    QString error;
    // The empty line in the genre list is skipped.
    const auto genres = ParseGenreReply(*ParseCddbReply("210 OK\r\nblues\r\n\r\nrock\r\n.\r\n", &error), &error);
    ASSERT_TRUE(genres);
    EXPECT_EQ(*genres, (QStringList{"blues", "rock"}));

    // The first site uses the full form with protocol and address. The older form has neither, and
    // reads as cddbp with address "-".
    const auto sites = ParseSitesReply(
        *ParseCddbReply("210 OK\r\n"
                        "gnudb.gnudb.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Random gnudb server\r\n"
                        "old.example.org 888 N051.30 E004.10 Old style site\r\n.\r\n",
                        &error),
        &error);
    ASSERT_TRUE(sites) << error.toStdString();
    ASSERT_EQ(sites->size(), 2);
    EXPECT_EQ(sites->at(0).Site, "gnudb.gnudb.org");
    EXPECT_EQ(sites->at(0).Protocol, "http");
    EXPECT_EQ(sites->at(0).Port, 80);
    EXPECT_EQ(sites->at(0).Address, "/~cddb/cddb.cgi");
    EXPECT_EQ(sites->at(0).Latitude, "N000.00");
    EXPECT_EQ(sites->at(0).Longitude, "W000.00");
    EXPECT_EQ(sites->at(0).Description, "Random gnudb server");
    EXPECT_EQ(sites->at(1).Protocol, "cddbp");
    EXPECT_EQ(sites->at(1).Port, 888);
    EXPECT_EQ(sites->at(1).Address, "-");
    EXPECT_EQ(sites->at(1).Description, "Old style site");

    // A site line that fits neither form fails the whole answer.
    EXPECT_FALSE(ParseSitesReply(*ParseCddbReply("210 OK\r\nnonsense\r\n.\r\n", &error), &error));
    // A non-list status is reported with the server's line quoted.
    EXPECT_FALSE(ParseGenreReply(*ParseCddbReply("500 Unrecognized command.\r\n", &error), &error));
    EXPECT_EQ(error, "The CDDB server answered \"500 Unrecognized command.\".");
}

}  // namespace
