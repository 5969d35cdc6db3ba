// The CDDB component with the real CD engine on disc images and the test
// CDDB server on loopback.
#include "support/CddbTestServer.h"
#include "core/cddb/CddbTitleStore.h"
#include "core/cddb/CddbTexts.h"
#include "core/cddb/DezezEVE.h"
#include "core/disc/CdioEngine.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/TitleCache.h"
#include "support/DiscTestSupport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using CddbTest::Server;
using CddbTest::xmcdRecord;

namespace {

// Three tones of 3, 2 and 4 seconds: tracks at frames 150, 375 and 525 (with
// the lead-in), 11 seconds in all, disc id 0e000903.
const QStringList kTones = {"tone:440:3", "tone:550:2", "tone:660:4"};
const QList<int> kOffsets = {150, 375, 525};
// The lead-in's 150 frames are 2 seconds at 75 frames a second; with 9 seconds of tone, that makes
// 11.
constexpr int kLength = 11;
const QString kDiscId = "0e000903";

// Each test gets temporary data folders, a tones.cue image among the user images, a real engine
// and the component under test. The component reads `settings` through a lambda, so a test can
// point it at another server between calls.
class CddbComponent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.ok());
        ASSERT_FALSE(TestSupport::makeImage(folders.userImages(), "tones.cue", kTones).isEmpty());
        engine = std::make_unique<CdioEngine>();
        // The lambda returns `settings` as it stands at each call, so assigning the member later
        // changes the next request without rebuilding the component.
        cddb = std::make_unique<DezezEVE>(*engine, [this] { return settings; });
        // This 1000 ms timeout is the one whose message and elapsed time
        // BadServersGiveClearErrorsWithinTheTimeout checks.
        cddb->setTimeout(std::chrono::milliseconds(1000));
        // SaveImportedTitles fails when this folder is missing, as the saving test shows by
        // removing it.
        ASSERT_TRUE(QDir().mkpath(TitleCacheFolder()));
    }

    // Finds the drive list entry for the tone image by its ": Image tones.cue" ending. It returns
    // an empty string when there is none, and QueryDisc answers that with "No drive is chosen."
    QString toneDrive() const {
        const QStringList names = cddb->DriveNames();
        const auto it = std::find_if(names.begin(), names.end(),
                                     [](const QString& n) { return n.endsWith(": Image tones.cue"); });
        return it == names.end() ? QString() : *it;
    }

    // The tone disc's tracks, titled `titles`.
    void readToneTracks(const QStringList& titles) {
        // The engine is selected by the entry's position in DriveNames, which works because
        // DriveNames lists the engine's drives in its own order.
        ASSERT_TRUE(engine->SelectDrive(int(cddb->DriveNames().indexOf(toneDrive()))));
        tracks.read(*engine);
        ASSERT_EQ(tracks.count(), titles.size());
        // Track numbers are 1-based, while titles is 0-based.
        for (int number = 1; number <= tracks.count(); ++number)
            tracks.setTitle(number, titles[number - 1]);
    }

    // Looks the tone disc up on `server`.
    bool lookUp(const Server& server) {
        // The settings are assigned before the query so the component's lambda hands this server
        // to the lookup. Mode 1 asks the server.
        settings = server.settings();
        return cddb->QueryDisc(1, toneDrive());
    }

    TestSupport::TempDataFolders folders;
    std::unique_ptr<CdioEngine> engine;
    std::unique_ptr<DezezEVE> cddb;
    CddbServerSettings settings;
    DiscTracks tracks;
};

// DriveNames gives one entry per engine drive, formatted from the engine's three drive infos as
// "A: B C".
TEST_F(CddbComponent, DriveNamesAreTheDriveListsEntries) {
    ASSERT_FALSE(TestSupport::makeImage(folders.userImages(), "other.cue", {"tone:440:1"}).isEmpty());
    // A new engine is created after other.cue is made, so its drive list includes both images. The
    // component gets empty settings, since listing drives contacts no server.
    CdioEngine fresh;
    DezezEVE component(fresh, [] { return CddbServerSettings{}; });
    const QStringList names = component.DriveNames();
    ASSERT_EQ(names.size(), fresh.DriveCount());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], fresh.DriveInfoA(i) + ": " + fresh.DriveInfoB(i) + " " + fresh.DriveInfoC(i));
    // The test expects tones.cue as the last entry and other.cue just before it.
    EXPECT_TRUE(names.last().endsWith(": Image tones.cue")) << names.last().toStdString();
    EXPECT_TRUE(names[names.size() - 2].endsWith(": Image other.cue"));
}

// The id the server is asked for is the engine's.
TEST_F(CddbComponent, DiscIdIsTheEngines) {
    // The layouts cover a single track, a data track after silence, a long silence before the
    // first track, and 23 short tracks. Each is checked against the id the engine computes.
    const QList<QStringList> layouts = {
        kTones,
        {"tone:440:1"},
        {"tone:440:2", "silence:1.5", "data:3"},
        {"silence:61", "tone:300:1.2", "noise:0.4"},
        QStringList(23, "tone:500:0.5"),
    };
    for (int i = 0; i < layouts.size(); ++i) {
        const QString cue = TestSupport::makeImage(folders.scratch(), QStringLiteral("d%1.cue").arg(i), layouts[i]);
        ASSERT_TRUE(engine->SelectImage(cue));
        // Mode 2 reads the loaded disc only, so it succeeds with default, empty server settings.
        ASSERT_TRUE(cddb->QueryLoadedDisc(2)) << cddb->ErrorDescription().toStdString();
        ASSERT_EQ(cddb->DiscMatches().size(), 1);
        EXPECT_EQ(cddb->DiscMatches()[0].CddbDiscId, engine->DiscId()) << layouts[i].join(' ').toStdString();
        EXPECT_EQ(cddb->DiscMatches()[0].Tracks.size(), engine->TrackCount());
    }
}

// A mode 2 lookup builds one match from the disc itself: "Track N" titles, the disc's offsets and
// length, and an empty header. The running server gets no request.
TEST_F(CddbComponent, ModeTwoReadsTheDiscOnly) {
    Server server;
    ASSERT_TRUE(server.running()) << server.startError().toStdString();
    settings = server.settings();
    ASSERT_TRUE(cddb->QueryDisc(2, toneDrive())) << cddb->ErrorDescription().toStdString();
    ASSERT_EQ(cddb->DiscMatches().size(), 1);
    const CddbDisc& disc = cddb->DiscMatches()[0];
    EXPECT_EQ(disc.CddbDiscId, kDiscId);
    EXPECT_EQ(disc.LengthSeconds, kLength);
    ASSERT_EQ(disc.Tracks.size(), 3);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(disc.Tracks[t].Title, QStringLiteral("Track %1").arg(t + 1));
        EXPECT_EQ(disc.Tracks[t].FrameOffset, kOffsets[t]);
    }
    // The default titles still replace the user's own rows when the match is imported.
    QStringList rows = {"Mine", "Also mine", "Third"};
    const MatchImport import = ImportMatch(disc, rows);
    EXPECT_EQ(import.text,
              "Number of Tracks: 3\r\nPlaying Time: 0:11 (11 seconds)\r\nYear: \r\nTitle: \r\nArtist: \r\n"
              "Genre: \r\nDisc ID: 0e000903\r\nExtended Genre: \r\nExtended CD Info: \r\n\r\n"
              "1 - Track 1\r\n2 - Track 2\r\n3 - Track 3\r\n");
    EXPECT_TRUE(import.complete);
    EXPECT_EQ(rows, (QStringList{"Track 1", "Track 2", "Track 3"}));
    EXPECT_TRUE(server.requests().isEmpty());
}

// Rock is added before jazz, but the matches follow the order the server answers in, which puts
// jazz first. Each match costs one read after the query.
TEST_F(CddbComponent, SeveralMatchesInTheServersOrder) {
    Server server;
    ASSERT_TRUE(server.running()) << server.startError().toStdString();
    server.addRecord("rock", kDiscId,
                     xmcdRecord(kOffsets, kLength, "Tone Makers / Sine Waves", {"A 440", "C# 550", "E 660"},
                                {"DYEAR=2001", "DGENRE=Test tones", "EXTD=Made for\\nthe tests", "EXTT1=the middle one"}));
    server.addRecord("jazz", kDiscId,
                     xmcdRecord(kOffsets, kLength, "Tone Makers / Live", {QString::fromUtf8("\u00c0 live"), "b", "c"}));
    ASSERT_TRUE(lookUp(server)) << cddb->ErrorDescription().toStdString();

    const QList<CddbDisc>& matches = cddb->DiscMatches();
    ASSERT_EQ(matches.size(), 2);
    // A match entry is the record's full title followed by its genre in parentheses.
    EXPECT_EQ(CddbText::MatchEntry(matches[0]), "Tone Makers / Live (Genre: jazz)");
    EXPECT_EQ(CddbText::MatchEntry(matches[1]), "Tone Makers / Sine Waves (Genre: rock)");
    // A non-ASCII title arrives intact.
    EXPECT_EQ(matches[0].Tracks[0].Title, QString::fromUtf8("\u00c0 live"));

    QStringList rows = {"Track 1", "Track 2", "Track 3"};
    const MatchImport import = ImportMatch(matches[1], rows);
    // The escaped newline in EXTD ("Made for\\nthe tests") shows as a space in the header. EXTT1
    // belongs to the second track, 0-based, so its extended line follows "2 - C# 550".
    EXPECT_EQ(import.text,
              "Number of Tracks: 3\r\nPlaying Time: 0:11 (11 seconds)\r\nYear: 2001\r\nTitle: Sine Waves\r\n"
              "Artist: Tone Makers\r\nGenre: rock\r\nDisc ID: 0e000903\r\nExtended Genre: Test tones\r\n"
              "Extended CD Info: Made for the tests\r\n\r\n"
              "1 - A 440\r\n2 - C# 550\r\nExtended info: the middle one\r\n3 - E 660\r\n");
    EXPECT_EQ(rows, (QStringList{"A 440", "C# 550", "E 660"}));

    // One query, then one read per match, each with the user's address in
    // the hello, at protocol level 6, to the host the settings name.
    const QList<QJsonObject> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    const QJsonObject query = requests[0]["params"].toObject();
    // The query line is the disc id, the track count, each frame offset, then the length in
    // seconds: 0e000903, 3, 150 375 525, 11.
    EXPECT_EQ(query["cmd"].toString(), "cddb query 0e000903 3 150 375 525 11");
    EXPECT_EQ(requests[1]["params"].toObject()["cmd"].toString(), "cddb read jazz 0e000903");
    EXPECT_EQ(requests[2]["params"].toObject()["cmd"].toString(), "cddb read rock 0e000903");
    for (const QJsonObject& request : requests) {
        EXPECT_EQ(request["method"].toString(), "GET");
        EXPECT_EQ(request["path"].toString(), "/~cddb/cddb.cgi");
        EXPECT_EQ(request["params"].toObject()["hello"].toString(), "ripper example.org Sonvale 3.5");
        EXPECT_EQ(request["params"].toObject()["proto"].toString(), "6");
        EXPECT_EQ(request["headers"].toObject()["Host"].toString(), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    }
}

// A query with no entry still succeeds and leaves an empty list, after one request and no reads.
// The no-match report is built separately from the disc id.
TEST_F(CddbComponent, NoMatchIsAnEmptyListOfMatches) {
    Server server;
    ASSERT_TRUE(server.running());
    server.addRecord("rock", "12345678", xmcdRecord({150}, 100, "Other / Disc", {"x"}));
    ASSERT_TRUE(lookUp(server)) << cddb->ErrorDescription().toStdString();
    EXPECT_TRUE(cddb->DiscMatches().isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(CddbText::ErrorReport(CddbText::NoMatch(kDiscId)),
              "The following error occurred:\r\n\r\nThe CDDB server has no entry for this disc (disc id 0e000903).");
}

// The record's id 0e000a03 differs from the disc's 0e000903, yet it is returned as a match under
// its own id.
TEST_F(CddbComponent, InexactMatchesAreMatchesToo) {
    Server server;
    ASSERT_TRUE(server.running());
    server.addRecord("misc", "0e000a03", xmcdRecord({150, 380, 530}, 12, "Near / Miss", {"n1", "n2", "n3"}));
    ASSERT_TRUE(lookUp(server)) << cddb->ErrorDescription().toStdString();
    ASSERT_EQ(cddb->DiscMatches().size(), 1);
    EXPECT_EQ(cddb->DiscMatches()[0].CddbDiscId, "0e000a03");
    EXPECT_EQ(cddb->DiscMatches()[0].Tracks[2].Title, "n3");
}

// A record with more tracks than the disc: the lines up to the first track
// without a row, every row titled, no title cache. One with fewer: the rows
// after it keep their titles, the cache holds one line per row.
TEST_F(CddbComponent, RecordsWithMoreOrFewerTracksThanTheDisc) {
    Server server;
    ASSERT_TRUE(server.running());
    // EXTT2 is the third track's extended info and shows after "3 - l3". EXTT3, the fourth
    // track's, is left out because the lines stop at the title of track 4, the first without a
    // row.
    server.addRecord("blues", kDiscId,
                     xmcdRecord({150, 375, 525, 600, 700}, kLength, "Long / Record", {"l1", "l2", "l3", "l4", "l5"},
                                {"EXTT2=third", "EXTT3=not shown"}));
    server.addRecord("folk", kDiscId, xmcdRecord({150, 375}, kLength, "Short / Record", {"s1", "s2"}));
    ASSERT_TRUE(lookUp(server)) << cddb->ErrorDescription().toStdString();
    ASSERT_EQ(cddb->DiscMatches().size(), 2);
    const CddbDisc& longer = cddb->DiscMatches()[0];
    const CddbDisc& shorter = cddb->DiscMatches()[1];

    QStringList rows = {"Track 1", "Track 2", "Track 3"};
    const MatchImport cut = ImportMatch(longer, rows);
    EXPECT_FALSE(cut.complete);
    EXPECT_TRUE(cut.text.endsWith("\r\n\r\n1 - l1\r\n2 - l2\r\n3 - l3\r\nExtended info: third\r\n4 - l4\r\n"))
        << cut.text.toStdString();
    EXPECT_TRUE(cut.text.startsWith("Number of Tracks: 5\r\n"));
    EXPECT_EQ(rows, (QStringList{"l1", "l2", "l3"}));

    readToneTracks({"Mine 1", "Mine 2", "Mine 3"});
    // Here the match is imported into the DiscTracks read from the engine, not into a list of
    // strings.
    const MatchImport partial = ImportMatch(shorter, tracks);
    EXPECT_TRUE(partial.complete);
    EXPECT_TRUE(partial.text.endsWith("\r\n\r\n1 - s1\r\n2 - s2\r\n"));
    EXPECT_EQ(tracks.titles(), (QStringList{"s1", "s2", "Mine 3"}));
    QString error;
    // The cache gets one CRLF-terminated line per row. The album genre is the category "folk"
    // because the record has no DGENRE.
    ASSERT_TRUE(SaveImportedTitles(engine->DiscId(), tracks, AlbumDataOf(shorter), &error)) << error.toStdString();
    QFile cache(TitleCacheFile(kDiscId));
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_EQ(cache.readAll(), "s1\r\ns2\r\nMine 3\r\n");
    EXPECT_EQ(ReadAlbumData(kDiscId), (AlbumData{"Short", "Record", "", "folk"}));
}

// Each case starts its own server. By default the server lists 11 categories; "--categories"
// replaces the list, and an empty one gives none. GenreNames sends a single "cddb lscat".
TEST_F(CddbComponent, GenresFromTheServersListOfCategories) {
    struct Case {
        QStringList serverArguments;
        QStringList genres;
    };
    const Case cases[] = {
        {{}, {"blues", "classical", "country", "data", "folk", "jazz", "misc", "newage", "reggae", "rock", "soundtrack"}},
        {{"--categories", "rock,jazz"}, {"rock", "jazz"}},
        {{"--categories", ""}, {}},
    };
    for (const Case& c : cases) {
        Server server(c.serverArguments);
        ASSERT_TRUE(server.running());
        settings = server.settings();
        const auto genres = cddb->GenreNames();
        ASSERT_TRUE(genres) << cddb->ErrorDescription().toStdString();
        EXPECT_EQ(*genres, c.genres);
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0]["params"].toObject()["cmd"].toString(), "cddb lscat");
    }
    // With no genres, the text is just the heading and an empty line.
    EXPECT_EQ(CddbText::GenreList({}), "Getting list of all CDDB Genres...\r\n\r\n");
    EXPECT_EQ(CddbText::GenreList({"rock", "jazz"}),
              "Getting list of all CDDB Genres...\r\n\r\nCDDB Genre: rock\r\nCDDB Genre: jazz\r\n");
}

TEST_F(CddbComponent, SitesOfTheServer) {
    // The server is given a sites file of two entries. SiteList returns them in order, and the
    // text shows each as description, site, address, port, protocol, latitude and longitude,
    // followed by an empty line.
    QTemporaryDir dir;
    QFile list(dir.filePath("sites"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("gnudb.gnudb.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Random gnudb server\n"
               "gnudb.gnudb.org cddbp 8880 - N000.00 W000.00 Random gnudb server\n");
    list.close();
    Server server({"--sites", list.fileName()});
    ASSERT_TRUE(server.running());
    settings = server.settings();
    const auto sites = cddb->SiteList();
    ASSERT_TRUE(sites) << cddb->ErrorDescription().toStdString();
    EXPECT_EQ(CddbText::SiteList(*sites),
              "Getting list of all CDDB Sites...\r\n\r\n"
              "Description: Random gnudb server\r\nSite: gnudb.gnudb.org\r\nAddress: /~cddb/cddb.cgi\r\nPort: 80\r\n"
              "Protocol: http\r\nLatitude: N000.00\r\nLongitude: W000.00\r\n\r\n"
              "Description: Random gnudb server\r\nSite: gnudb.gnudb.org\r\nAddress: -\r\nPort: 8880\r\n"
              "Protocol: cddbp\r\nLatitude: N000.00\r\nLongitude: W000.00\r\n\r\n");
    EXPECT_EQ(server.requests()[0]["params"].toObject()["cmd"].toString(), "sites");
}

// The record the window fills for a submission, from a mode 2 read.
CddbDisc filledRecord(DezezEVE& cddb, const QString& genre) {
    EXPECT_TRUE(cddb.QueryLoadedDisc(2)) << cddb.ErrorDescription().toStdString();
    QString error;
    const auto disc = SubmissionRecord(cddb.DiscMatches().value(0), {"Sine A", "Sine C\u266f", "Line\nbreak"},
                                       {"Tone Makers", "Sines", "2002", genre, "Test tones", ""}, &error);
    EXPECT_TRUE(disc) << error.toStdString();
    return disc.value_or(CddbDisc{});
}

TEST_F(CddbComponent, SubmissionAsTheServerReceivedIt) {
    Server server;
    ASSERT_TRUE(server.running());
    // The settings' address is replaced by the one given to SetSubmitter, which is the address the
    // User-Email header carries.
    settings = server.settings("settings@example.org");
    ASSERT_TRUE(engine->SelectDrive(static_cast<int>(cddb->DriveNames().indexOf(toneDrive()))));
    CddbDisc disc = filledRecord(*cddb, "newage");
    cddb->SetSubmitter("sender@example.org");
    ASSERT_TRUE(cddb->SubmitDisc(disc, 1)) << cddb->ErrorDescription().toStdString();
    // With SubmitOption 1 the Submit-Mode header reads "submit"; with 0 it reads "test".
    disc.SubmitOption = 0;
    ASSERT_TRUE(cddb->SubmitDisc(disc, 1)) << cddb->ErrorDescription().toStdString();

    const QList<QJsonObject> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject post = requests[0];
    EXPECT_EQ(post["method"].toString(), "POST");
    EXPECT_EQ(post["path"].toString(), "/~cddb/submit.cgi");
    const QJsonObject headers = post["headers"].toObject();
    EXPECT_EQ(headers["Category"].toString(), "newage");
    EXPECT_EQ(headers["Discid"].toString(), kDiscId);
    EXPECT_EQ(headers["User-Email"].toString(), "sender@example.org");
    EXPECT_EQ(headers["Submit-Mode"].toString(), "submit");
    EXPECT_EQ(headers["Charset"].toString(), "UTF-8");
    // Content-Length counts UTF-8 bytes, so the sharp sign in "Sine C♯" counts as three bytes, not
    // one character.
    EXPECT_EQ(headers["Content-Length"].toString().toInt(), post["body"].toString().toUtf8().size());
    EXPECT_EQ(requests[1]["headers"].toObject()["Submit-Mode"].toString(), "test");

    const QString body = post["body"].toString();
    EXPECT_TRUE(body.startsWith("# xmcd\n#\n# Track frame offsets:\n#\t150\n#\t375\n#\t525\n#\n"
                                "# Disc length: 11 seconds\n")) << body.toStdString();
    // The newline in the third title goes out escaped as "\n", keeping TTITLE2 on one line.
    EXPECT_TRUE(body.contains("\nDISCID=0e000903\nDTITLE=Tone Makers / Sines\nDYEAR=2002\nDGENRE=Test tones\n"
                              "TTITLE0=Sine A\nTTITLE1=Sine C\u266f\nTTITLE2=Line\\nbreak\nEXTD=\n"))
        << body.toStdString();
}

TEST_F(CddbComponent, RefusedAndIncompleteSubmissions) {
    Server refusing({"--refuse-submit"});
    ASSERT_TRUE(refusing.running());
    settings = refusing.settings();
    ASSERT_TRUE(engine->SelectDrive(static_cast<int>(cddb->DriveNames().indexOf(toneDrive()))));
    // The refusal error quotes the server's status line, and exactly one request reaches the
    // server.
    EXPECT_FALSE(cddb->SubmitDisc(filledRecord(*cddb, "rock"), 1));
    EXPECT_EQ(cddb->ErrorDescription(),
              "The CDDB server refused the submission: 500 Invalid header information: submission refused.");
    EXPECT_EQ(refusing.requests().size(), 1);

    // Nothing is sent without a genre, for another genre than CDDB's, or for
    // a record that was not read from a disc.
    Server server;
    ASSERT_TRUE(server.running());
    settings = server.settings();
    // Each of these refusals happens before any connection: an empty genre, a genre the server
    // does not list, a record with no disc data, and a second argument of 2.
    EXPECT_FALSE(cddb->SubmitDisc(filledRecord(*cddb, ""), 1));
    EXPECT_EQ(cddb->ErrorDescription(), "Choose a genre: the server files every disc under one of the CDDB genres.");
    EXPECT_FALSE(cddb->SubmitDisc(filledRecord(*cddb, "polka"), 1));
    EXPECT_TRUE(cddb->ErrorDescription().startsWith("\"polka\" is not a CDDB genre"));
    CddbDisc unread;
    unread.Genre = "rock";
    EXPECT_FALSE(cddb->SubmitDisc(unread, 1));
    EXPECT_FALSE(cddb->SubmitDisc(filledRecord(*cddb, "rock"), 2));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CddbComponent, AddressesTheHelloCannotCarrySendNothing) {
    Server server;
    ASSERT_TRUE(server.running());
    server.addRecord("rock", kDiscId, xmcdRecord(kOffsets, kLength, "A / B", {"1", "2", "3"}));
    // Each bad address fails the query, the genre list and the site list alike, with the same
    // error text and an empty match list, and nothing is sent. The cases cover an empty or blank
    // address, one without "@", one with a space, one with a query separator and one with a line
    // break.
    const struct {
        QString email;
        QString error;
    } cases[] = {
        {"", "No e-mail address is set. CDDB servers ask every client for its user's own address and turn away "
             "anonymous ones."},
        {"   ", "No e-mail address is set. CDDB servers ask every client for its user's own address and turn away "
                "anonymous ones."},
        {"anonymous", "\"anonymous\" is not an e-mail address a CDDB server accepts."},
        {"a b@example.org", "\"a b@example.org\" is not an e-mail address a CDDB server accepts."},
        {"me@example.org&cmd=sites", "\"me@example.org&cmd=sites\" is not an e-mail address a CDDB server accepts."},
        {"me@example.org\r\nX-Evil: 1", "\"me@example.org\r\nX-Evil: 1\" is not an e-mail address a CDDB server "
                                        "accepts."},
    };
    for (const auto& c : cases) {
        settings = server.settings(c.email);
        EXPECT_FALSE(cddb->QueryDisc(1, toneDrive()));
        EXPECT_EQ(cddb->ErrorDescription(), c.error);
        EXPECT_TRUE(cddb->DiscMatches().isEmpty());
        EXPECT_FALSE(cddb->GenreNames());
        EXPECT_EQ(cddb->ErrorDescription(), c.error);
        EXPECT_FALSE(cddb->SiteList());
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // A "+" is part of an address and reaches the server as one.
    settings = server.settings("me+cddb@example.org");
    ASSERT_TRUE(cddb->QueryDisc(1, toneDrive())) << cddb->ErrorDescription().toStdString();
    // The hello splits the address at "@" into user and host, and the "+" stays part of the user.
    EXPECT_EQ(server.requests()[0]["params"].toObject()["hello"].toString(), "me+cddb example.org Sonvale 3.5");
}

TEST_F(CddbComponent, ServerSettingsThatCannotWork) {
    // Settings are checked before any connection. The port must parse as a whole number in 1 to
    // 65535, the host must be set, and it may not contain "/". Only the start of each error is
    // compared.
    const struct {
        CddbServerSettings settings;
        QString error;
    } cases[] = {
        {{"127.0.0.1", "8o", "a@b.org"}, "The CDDB port \"8o\" is not a whole number."},
        {{"127.0.0.1", "", "a@b.org"}, "The CDDB port \"\" is not a whole number."},
        {{"127.0.0.1", "70000", "a@b.org"}, "The CDDB port 70000 is not a port number (1 to 65535)."},
        {{"", "80", "a@b.org"}, "No CDDB server is set."},
        {{"host/path", "80", "a@b.org"}, "\"host/path\" is not the name of a CDDB server."},
    };
    for (const auto& c : cases) {
        settings = c.settings;
        EXPECT_FALSE(cddb->QueryDisc(1, toneDrive()));
        EXPECT_TRUE(cddb->ErrorDescription().startsWith(c.error)) << cddb->ErrorDescription().toStdString();
    }
    settings = {"127.0.0.1", "80", "a@b.org"};
    // A drive name that DriveNames does not list is refused with the name quoted, and an empty
    // name is refused as none chosen.
    EXPECT_FALSE(cddb->QueryDisc(1, "9: Image none.cue"));
    EXPECT_EQ(cddb->ErrorDescription(), "There is no drive \"9: Image none.cue\".");
    EXPECT_FALSE(cddb->QueryDisc(1, ""));
    EXPECT_EQ(cddb->ErrorDescription(), "No drive is chosen.");
    // Mode 3 is refused.
    EXPECT_FALSE(cddb->QueryDisc(3, toneDrive()));
}

// Servers that fail: each lookup ends within the timeout (1 second here)
// with a description of what went wrong, and leaves no matches.
TEST_F(CddbComponent, BadServersGiveClearErrorsWithinTheTimeout) {
    // Each fault hits either the query or, with "--fault-on read", the read that follows it. The
    // 0.6 s delay fails because the query and the read together pass the single 1 s timeout.
    const struct {
        QStringList serverArguments;
        const char* error;
    } cases[] = {
        {{"--fault", "slow", "--delay", "4"}, "did not answer within 1 second."},
        {{"--fault", "slow", "--delay", "4", "--fault-on", "read"}, "did not answer within 1 second."},
        // The query and the read share the timeout.
        {{"--fault", "slow", "--delay", "0.6"}, "did not answer within 1 second."},
        {{"--fault", "truncated"}, "closed the connection before its answer was complete."},
        {{"--fault", "truncated", "--fault-on", "read"}, "closed the connection before its answer was complete."},
        {{"--fault", "close", "--fault-on", "read"}, "closed the connection before its answer was complete."},
        {{"--fault", "garbage"}, "The CDDB server sent something that is not a CDDB answer: "},
        {{"--fault", "garbage", "--fault-on", "read"}, "The CDDB server sent something that is not a CDDB answer: "},
        {{"--fault", "bad-http"}, "The CDDB server sent something that is not an HTTP answer: \"SSH-2.0-NotHttp"},
    };
    for (const auto& c : cases) {
        Server server(c.serverArguments);
        ASSERT_TRUE(server.running());
        server.addRecord("rock", kDiscId, xmcdRecord(kOffsets, kLength, "A / B", {"1", "2", "3"}));
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(lookUp(server)) << c.serverArguments.join(' ').toStdString();
        // 2500 ms leaves margin over the 1 s timeout for starting the lookup and tearing it down.
        EXPECT_LT(clock.elapsed(), 2500) << c.serverArguments.join(' ').toStdString();
        EXPECT_TRUE(cddb->ErrorDescription().contains(QString::fromUtf8(c.error)))
            << c.serverArguments.join(' ').toStdString() << ": " << cddb->ErrorDescription().toStdString();
        EXPECT_TRUE(cddb->DiscMatches().isEmpty());
    }

    // A port with nothing listening makes the connection be refused, and the error names the host
    // and port.
    settings = {"127.0.0.1", QString::number(CddbTest::closedPort()), "ripper@example.org"};
    EXPECT_FALSE(cddb->QueryDisc(1, toneDrive()));
    EXPECT_EQ(cddb->ErrorDescription(), QStringLiteral("The CDDB server 127.0.0.1 port %1 refused the connection.")
                                            .arg(settings.port));
}

TEST_F(CddbComponent, RepliesTooLongAreNotRead) {
    Server server;
    ASSERT_TRUE(server.running());
    QStringList lines;
    // 6000 lines of about 205 characters make roughly 1.2 MB, over the 1024 KB the component reads
    // before giving up.
    for (int i = 0; i < 6000; ++i)
        lines << "EXTD=" + QString(200, QLatin1Char('y'));
    server.addRecord("rock", kDiscId, xmcdRecord(kOffsets, kLength, "A / B", {"1", "2", "3"}, lines));
    EXPECT_FALSE(lookUp(server));
    EXPECT_TRUE(cddb->ErrorDescription().endsWith("sent more than 1024 KB; its answer was not read."))
        << cddb->ErrorDescription().toStdString();
}

// Whatever a record's texts hold, the import writes the two files of the
// engine's disc id into the title cache folder and nothing else anywhere.
TEST_F(CddbComponent, RecordTextsNeverChooseWhereFilesGo) {
    Server server;
    ASSERT_TRUE(server.running());
    const QString huge = QString(100000, QLatin1Char('h'));
    // The record carries path-like artist, title and year, an over-long DGENRE, and control bytes
    // in EXTT0. The DGENRE is cut to kMaxCddbFieldChars, and the three control bytes each become a
    // space, giving "   [31m".
    server.addRecord("rock", kDiscId,
                     xmcdRecord(kOffsets, kLength, "../../artist / ..\\\\title", {"../../../escape", "a\\nb\\tc", ""},
                                {"DYEAR=/etc", "DGENRE=" + huge, QString::fromUtf8("EXTT0=\x01\x02\x1b[31m")}));
    ASSERT_TRUE(lookUp(server)) << cddb->ErrorDescription().toStdString();
    ASSERT_EQ(cddb->DiscMatches().size(), 1);
    const CddbDisc& disc = cddb->DiscMatches()[0];
    EXPECT_EQ(disc.ExtendedGenre.size(), kMaxCddbFieldChars);
    EXPECT_EQ(disc.Tracks[0].ExtdInfo, "   [31m");

    readToneTracks({"Track 1", "Track 2", "Track 3"});
    const MatchImport import = ImportMatch(disc, tracks);
    ASSERT_TRUE(import.complete);
    // The record gives no third title: the row keeps a title that takes a
    // line of the cache.
    const QStringList rows = tracks.titles();
    // The escaped "\\n" and "\\t" in the second title become spaces, giving "a b c", and
    // "../../../escape" is kept as a plain title.
    EXPECT_EQ(rows, (QStringList{"../../../escape", "a b c", "Track 3"}));
    QString error;
    ASSERT_TRUE(SaveImportedTitles(engine->DiscId(), tracks, AlbumDataOf(disc), &error)) << error.toStdString();

    QStringList written;
    // Every file under both roots is collected, hidden and system files included, so any file
    // written outside the cache folder would show up.
    for (const QString& root : {folders.userDir(), folders.scratch()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            written << QDir(root).relativeFilePath(it.next());
    }
    written.sort();
    EXPECT_EQ(written, (QStringList{"CDDB/0e000903.album", "CDDB/0e000903.db", "images/tones.bin", "images/tones.cue"}));
    DiscTracks cached;
    cached.read(*engine);
    // Reading the cache back through a new DiscTracks gives the same titles, so the path-like
    // titles were stored as text.
    ASSERT_TRUE(cached.readTitleCache(kDiscId));
    EXPECT_EQ(cached.titles(), rows);
    const AlbumData album = ReadAlbumData(kDiscId);
    EXPECT_EQ(album.artist, "../../artist");
    // The record's escaped backslash, "\\\\" in the xmcd text, decodes to a single one.
    EXPECT_EQ(album.title, "..\\title");
    EXPECT_EQ(album.year, "/etc");
    EXPECT_EQ(album.genre.size(), kMaxCddbFieldChars);
}

TEST_F(CddbComponent, SavingRefusesDiscIdsThatNameOtherFilesAndSaysWhyItFails) {
    const AlbumData album{"A", "T", "2000", "rock"};
    // The empty second title is what this test saves.
    readToneTracks({"t1", "", "t3"});
    QString error;
    // Ids containing "/", "..", or a file extension are refused before any write, with an error
    // that begins "The disc id".
    for (const QString id : {"../x", "a/b", "..", "x.db"}) {
        EXPECT_FALSE(SaveImportedTitles(id, tracks, album, &error)) << id.toStdString();
        EXPECT_TRUE(error.startsWith("The disc id")) << error.toStdString();
    }
    ASSERT_TRUE(SaveImportedTitles("0e000903", tracks, album, &error)) << error.toStdString();
    EXPECT_EQ(ReadAlbumData("0e000903"), album);
    // An id with no saved album data reads back as an empty AlbumData.
    EXPECT_EQ(ReadAlbumData("ffffffff"), AlbumData{});

    // Once the cache folder is removed, saving fails and the error names the missing folder,
    // rather than creating it.
    ASSERT_TRUE(QDir(TitleCacheFolder()).removeRecursively());
    EXPECT_FALSE(SaveImportedTitles("0e000903", tracks, album, &error));
    EXPECT_EQ(error, QStringLiteral("The title cache folder \"%1\" does not exist.").arg(TitleCacheFolder()));
}

TEST_F(CddbComponent, CddbpOnPort8880) {
    Server server({"--protocol", "cddbp", "--port", "8880"});
    // The cddbp server needs port 8880 itself, so the test is skipped when that port is in use.
    if (!server.running())
        GTEST_SKIP() << "port 8880 is taken: " << server.startError().toStdString();
    server.addRecord("rock", kDiscId, xmcdRecord(kOffsets, kLength, "Over / CDDBP", {"p1", "p2", "p3"}));
    settings = {"127.0.0.1", "8880", "ripper@example.org"};
    ASSERT_TRUE(cddb->QueryDisc(1, toneDrive())) << cddb->ErrorDescription().toStdString();
    ASSERT_EQ(cddb->DiscMatches().size(), 1);
    EXPECT_EQ(cddb->DiscMatches()[0].Tracks[1].Title, "p2");
    const auto genres = cddb->GenreNames();
    ASSERT_TRUE(genres) << cddb->ErrorDescription().toStdString();
    // The genre lookup over cddbp returns the server's 11 default categories.
    EXPECT_EQ(genres->size(), 11);

    // Each command on a connection of its own, after the handshake. (The
    // closing "quit" may reach the log after the answer; it is left out.)
    QStringList lines;
    for (const QJsonObject& request : server.requests()) {
        if (request["line"].toString() != "quit")
            lines << request["line"].toString();
    }
    const QString hello = "cddb hello ripper example.org Sonvale 3.5";
    // The log shows the handshake, hello then "proto 6", before each of the query, the read and
    // the category list. That is three connections with one command each.
    EXPECT_EQ(lines, (QStringList{hello, "proto 6", "cddb query 0e000903 3 150 375 525 11", hello, "proto 6",
                                  "cddb read rock 0e000903", hello, "proto 6", "cddb lscat"}));
}

}  // namespace
