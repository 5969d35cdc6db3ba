// sonvale-cli cddb, run as the built program against the test CDDB server.
#include "support/CddbTestServer.h"
#include "core/files/AppPaths.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Registry.h"
#include "support/DiscTestSupport.h"
#include "support/EncodedFileProbe.h"
#include "support/QtPrinters.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using CddbTest::Server;
using CddbTest::xmcdRecord;
using TestSupport::runCli;
using TestSupport::ToolRun;

namespace {

// These are the track offsets that the test records list, and the disc id the records are filed
// under. A lookup of the image finds a record only when the id it computes from the disc equals
// kDiscId.
const QList<int> kOffsets = {150, 375, 525};
const QString kDiscId = "0e000903";

// A missing or unreadable file reads as empty bytes, so comparisons against expected contents fail
// instead of throwing.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a fresh home folder, a folder for the disc image, and its own server already
// holding one "rock" record for the disc.
class CddbCli : public ::testing::Test {
protected:
    void SetUp() override {
        // A server that did not start would make every lookup fail with a misleading message, so
        // setup stops here and shows the server's start error.
        ASSERT_TRUE(server.running()) << server.startError().toStdString();
        cue = TestSupport::makeImage(discs.path(), "tones.cue", {"tone:440:3", "tone:550:2", "tone:660:4"});
        ASSERT_FALSE(cue.isEmpty());
        server.addRecord("rock", kDiscId,
                         xmcdRecord(kOffsets, 11, "Tone Makers / Sine Waves", {"A 440", "C# 550", "E 660"},
                                    {"DYEAR=2001", "DGENRE=Test tones", "EXTD=Made for the tests",
                                     "EXTT1=the middle one"}));
    }

    // Every run gets the temporary home, so the CDDB cache lands under home/sonvale/CDDB and
    // nothing carries over between tests.
    ToolRun cli(const QStringList& args) { return runCli(args, home.path()); }
    QStringList serverOptions() const {
        // A one-second timeout keeps the failing cases short. The fixed e-mail is what the submit
        // test later checks in the User-Email header.
        return {"--server", "127.0.0.1", "--port", QString::number(server.port()), "--email", "ripper@example.org",
                "--timeout", "1"};
    }
    QString cacheFolder() const { return home.path() + "/sonvale/CDDB"; }

    QTemporaryDir home, discs;
    Server server;
    QString cue;
};

TEST_F(CddbCli, LookupPrintsEveryMatchAndImportsTheChosenOne) {
    server.addRecord("jazz", kDiscId, xmcdRecord(kOffsets, 11, "Tone Makers / Live", {"a", "b", "c"}));
    const ToolRun r = cli(QStringList{"cddb", "lookup", cue, "--match", "2"} + serverOptions());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.outText(),
              "Match 1 of 2: Tone Makers / Live (Genre: jazz)\n"
              "Number of Tracks: 3\nPlaying Time: 0:11 (11 seconds)\nYear: \nTitle: Live\nArtist: Tone Makers\n"
              "Genre: jazz\nDisc ID: 0e000903\nExtended Genre: \nExtended CD Info: \n\n"
              "1 - a\n2 - b\n3 - c\n\n"
              "Match 2 of 2: Tone Makers / Sine Waves (Genre: rock)\n"
              "Number of Tracks: 3\nPlaying Time: 0:11 (11 seconds)\nYear: 2001\nTitle: Sine Waves\n"
              "Artist: Tone Makers\nGenre: rock\nDisc ID: 0e000903\nExtended Genre: Test tones\n"
              "Extended CD Info: Made for the tests\n\n"
              "1 - A 440\n2 - C# 550\nExtended info: the middle one\n3 - E 660\n\n"
              "Saved the titles to " + cacheFolder() + "/0e000903.db\n");
    EXPECT_EQ(readFile(cacheFolder() + "/0e000903.db"), "A 440\r\nC# 550\r\nE 660\r\n");
    EXPECT_EQ(readFile(cacheFolder() + "/0e000903.album"),
              "artist=Tone Makers\ntitle=Sine Waves\nyear=2001\ngenre=Test tones\n");

    // The disc's titles are now the imported ones.
    const QStringList toc = cli({"toc", cue}).outText().split('\n', Qt::SkipEmptyParts);
    // The output is one header line, then one line per track, so toc[2] is track 2.
    ASSERT_EQ(toc.size(), 4);
    EXPECT_TRUE(toc[2].endsWith("Audio  C# 550")) << toc[2].toStdString();
}

// The album data of an import tags what rip extracts from the disc later,
// in every format, as ffprobe reads it.
TEST_F(CddbCli, RippedFilesCarryTheImportedAlbumData) {
    // Only the fixture's rock record exists here, so match 1 is "Sine Waves" with the DYEAR and
    // DGENRE values checked below.
    const ToolRun lookup = cli(QStringList{"cddb", "lookup", cue, "--match", "1"} + serverOptions());
    ASSERT_EQ(lookup.exitCode, 0) << lookup.err.toStdString();
    for (const QString format : {"mp3", "ogg", "wma", "wav"}) {
        const QString out = home.path() + "/out-" + format;
        const ToolRun rip = cli({"rip", cue, "--format", format, "--tracks", "2", "--out", out});
        ASSERT_EQ(rip.exitCode, 0) << rip.err.toStdString();
        // rip names each file after its imported track title, so track 2 becomes "C# 550" in every
        // format.
        const ProbedAudio probe = ProbeAudioFile(out + "/C# 550." + format);
        EXPECT_EQ(probe.tags.value("title"), "C# 550") << format.toStdString();
        EXPECT_EQ(probe.tags.value("album"), "Sine Waves") << format.toStdString();
        EXPECT_EQ(probe.tags.value("artist"), "Tone Makers") << format.toStdString();
        EXPECT_EQ(probe.tags.value("date"), "2001") << format.toStdString();
        EXPECT_EQ(probe.tags.value("genre"), "Test tones") << format.toStdString();
    }
}

// Each case must end with its exit code and contain its message. Runtime failures (exit 1) must
// print exactly one stderr line, while option errors (exit 2) are not held to that. The last check
// proves that no failure wrote the cache file.
TEST_F(CddbCli, FailuresEndWithOneLineAndNothingSaved) {
    Server empty;
    ASSERT_TRUE(empty.running());
    Server slow({"--fault", "slow", "--delay", "5"});
    ASSERT_TRUE(slow.running());
    Server stalling({"--fault", "stall", "--delay", "5", "--fault-on", "read"});
    ASSERT_TRUE(stalling.running());
    // The stalling server holds a matching record but stalls on read, so its lookup times out. The
    // main server gets a four-track blues record, which becomes match 1 ahead of rock and is
    // refused for the three-track disc.
    stalling.addRecord("blues", kDiscId, xmcdRecord({150, 375, 525}, 11, "Long / Record", {"1", "2", "3"}));
    server.addRecord("blues", kDiscId, xmcdRecord({150, 375, 525, 600}, 11, "Long / Record", {"1", "2", "3", "4"}));
    const auto options = [](const Server& s) {
        return QStringList{"--server", "127.0.0.1", "--port", QString::number(s.port()), "--email", "r@example.org",
                           "--timeout", "1"};
    };
    // The closed-port case gives no --timeout and is matched only on the end of its message.
    const struct {
        QStringList args;
        int exitCode;
        QString error;
    } cases[] = {
        {QStringList{"cddb", "lookup", cue} + options(empty), 1,
         "sonvale-cli: The CDDB server has no entry for this disc (disc id 0e000903)."},
        {QStringList{"cddb", "lookup", cue} + options(slow), 1,
         QStringLiteral("sonvale-cli: The CDDB server 127.0.0.1 port %1 did not answer within 1 second.")
             .arg(slow.port())},
        {QStringList{"cddb", "lookup", cue} + options(stalling), 1,
         QStringLiteral("sonvale-cli: The CDDB server 127.0.0.1 port %1 did not answer within 1 second.")
             .arg(stalling.port())},
        {QStringList{"cddb", "lookup", cue, "--server", "127.0.0.1", "--port",
                     QString::number(CddbTest::closedPort()), "--email", "r@example.org"},
         1, "refused the connection."},
        {QStringList{"cddb", "lookup", cue, "--match", "1"} + options(server), 1,
         "sonvale-cli: match 1 has 4 tracks, more than the disc's 3: its titles were not saved"},
        {QStringList{"cddb", "lookup", cue, "--match", "3"} + options(server), 1,
         "sonvale-cli: there is no match 3: the server found 2"},
        {QStringList{"cddb", "lookup", cue, "--match", "0"} + options(server), 2, "bad match number \"0\""},
        {QStringList{"cddb", "lookup", cue, "--email", ""}, 1,
         "sonvale-cli: No e-mail address is set. CDDB servers ask every client for its user's own address and turn "
         "away anonymous ones. Give yours with --email ADDRESS."},
        {QStringList{"cddb", "genres", "--timeout", "x"}, 2, "bad timeout \"x\""},
        {QStringList{"cddb", "lookup", "--drive", "7"}, 1, "sonvale-cli: no drive 7"},
        {QStringList{"cddb", "rename"}, 2, "unknown cddb command \"rename\""},
    };
    for (const auto& c : cases) {
        const ToolRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
        if (c.exitCode == 1) {
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        }
    }
    // This checks the file that any successful import would write.
    EXPECT_FALSE(QFileInfo::exists(cacheFolder() + "/0e000903.db"));
}

TEST_F(CddbCli, GenresAndSites) {
    // The genre list is compared whole, in the server's order; the sites output is checked only up
    // to its first site.
    const ToolRun genres = cli(QStringList{"cddb", "genres"} + serverOptions());
    ASSERT_EQ(genres.exitCode, 0) << genres.err.toStdString();
    EXPECT_EQ(genres.outText(),
              "Getting list of all CDDB Genres...\n\nCDDB Genre: blues\nCDDB Genre: classical\nCDDB Genre: country\n"
              "CDDB Genre: data\nCDDB Genre: folk\nCDDB Genre: jazz\nCDDB Genre: misc\nCDDB Genre: newage\n"
              "CDDB Genre: reggae\nCDDB Genre: rock\nCDDB Genre: soundtrack\n");
    const ToolRun sites = cli(QStringList{"cddb", "sites"} + serverOptions());
    ASSERT_EQ(sites.exitCode, 0) << sites.err.toStdString();
    EXPECT_TRUE(sites.outText().startsWith("Getting list of all CDDB Sites...\n\nDescription: Test server, London\n"
                                           "Site: cddb.example.org\nAddress: /~cddb/cddb.cgi\nPort: 80\n"
                                           "Protocol: http\nLatitude: N051.30\nLongitude: W000.07\n\n"))
        << sites.outText().toStdString();
}

// Restores the program's folders after a test wrote into the store that
// sonvale-cli will read.
struct UserDataDirFor {
    explicit UserDataDirFor(const QString& dir) { AppPaths::setUserDataDir(dir); }
    ~UserDataDirFor() { AppPaths::setUserDataDir({}); }
};

TEST_F(CddbCli, StoredSettingsApplyWithoutOptions) {
    {
        // The block scope resets the data folder as soon as the settings are written, before
        // sonvale-cli runs against them.
        const UserDataDirFor cliStore(home.path() + "/sonvale");
        CddbSettings::Save(CddbSettings::Server, "127.0.0.1");
        CddbSettings::Save(CddbSettings::Port, QString::number(server.port()));
        SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "email", "stored@example.org");
    }
    const ToolRun r = cli({"cddb", "lookup", cue});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.outText().startsWith("Match 1 of 1: Tone Makers / Sine Waves (Genre: rock)\n"));
    ASSERT_FALSE(server.requests().isEmpty());
    // The hello parameter carries the stored address split at "@" into user and host.
    EXPECT_EQ(server.requests()[0]["params"].toObject()["hello"].toString(), "stored example.org Sonvale 3.5");

    // An option takes the place of its setting.
    const ToolRun other = cli({"cddb", "genres", "--email", "given@example.org"});
    ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
    EXPECT_EQ(server.requests().last()["params"].toObject()["hello"].toString(), "given example.org Sonvale 3.5");
}

TEST_F(CddbCli, SubmitChecksTheTitlesThenSendsTheRecord) {
    // A missing title for track 2 is refused before any request reaches the server.
    const ToolRun untitled =
        cli(QStringList{"cddb", "submit", cue, "--genre", "newage", "--track", "1=One"} + serverOptions());
    EXPECT_EQ(untitled.exitCode, 1);
    EXPECT_EQ(untitled.err, "sonvale-cli: Track #2 must have a title.\n");
    EXPECT_TRUE(server.requests().isEmpty());

    const ToolRun r = cli(QStringList{"cddb", "submit", cue, "--genre", "newage", "--artist", "Tone Makers",
                                      "--title", "Sines", "--year", "2002", "--extended-genre", "Tones",
                                      "--extended-info", "Three tones", "--track", "1=One", "--track", "2=Two",
                                      "--track", "3=Three", "--test"} +
                          serverOptions());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.outText().endsWith("1 - One\n2 - Two\n3 - Three\nSaved the titles to " + cacheFolder() +
                                     "/0e000903.db\nDone.  It may take a while to be saved to server database.\n"))
        << r.outText().toStdString();
    EXPECT_EQ(readFile(cacheFolder() + "/0e000903.db"), "One\r\nTwo\r\nThree\r\n");
    EXPECT_EQ(readFile(cacheFolder() + "/0e000903.album"), "artist=Tone Makers\ntitle=Sines\nyear=2002\ngenre=Tones\n");

    // Exactly one request arrives, because the refused submit above sent none.
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject post = server.requests()[0];
    const QJsonObject headers = post["headers"].toObject();
    EXPECT_EQ(headers["Category"].toString(), "newage");
    EXPECT_EQ(headers["Discid"].toString(), kDiscId);
    EXPECT_EQ(headers["User-Email"].toString(), "ripper@example.org");
    EXPECT_EQ(headers["Submit-Mode"].toString(), "test");
    // The body must carry the record lines in this order, with track numbers counted from 0.
    EXPECT_TRUE(post["body"].toString().contains("DISCID=0e000903\nDTITLE=Tone Makers / Sines\nDYEAR=2002\n"
                                                 "DGENRE=Tones\nTTITLE0=One\nTTITLE1=Two\nTTITLE2=Three\n"
                                                 "EXTD=Three tones\n"))
        << post["body"].toString().toStdString();
}

}  // namespace
