// The CDDB window under the offscreen platform: opened from the real main
// window on the real CD engine and a disc image, against the test CDDB
// server on loopback.
#include "gui/cddb/frmcddb.h"

#include "core/cddb/CddbTitleStore.h"
#include "core/disc/CdioEngine.h"
#include "core/disc/TitleCache.h"
#include "core/files/AppPaths.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Registry.h"
#include "gui/disc/TrackListPanel.h"
#include "gui/encode/ExtractionPanel.h"
#include "gui/encode/OutputSettingsFrame.h"
#include "gui/main/frmMain.h"
#include "support/CddbTestServer.h"
#include "support/DiscTestSupport.h"
#include "support/EncodedFileProbe.h"
#include "support/FakeCdEngine.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ToolRun.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using CddbTest::Server;
using CddbTest::xmcdRecord;
using Icon = RecordingMessageBoxes::Icon;
using Message = RecordingMessageBoxes::Message;

namespace {

// Three tones of 3, 2 and 4 seconds: tracks at frames 150, 375 and 525 (with
// the lead-in), 11 seconds in all, disc id 0e000903.
const QStringList kTones = {"tone:440:3", "tone:550:2", "tone:660:4"};
const QList<int> kOffsets = {150, 375, 525};
const QString kDiscId = "0e000903";
const QString kEmail = "ripper@example.org";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

QString errorReport(const QString& description) { return "The following error occurred:\n\n" + description; }

class CddbWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.ok());
        ASSERT_TRUE(server.running()) << server.startError().toStdString();
        ASSERT_FALSE(TestSupport::makeImage(folders.userImages(), "tones.cue", kTones).isEmpty());
        pointAt(server.port());
        SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "email", kEmail);
    }

    // The stored server settings: loopback at this port.
    static void pointAt(int port) {
        CddbSettings::Save(CddbSettings::Server, "127.0.0.1");
        CddbSettings::Save(CddbSettings::Port, QString::number(port));
        CddbSettings::Save(CddbSettings::Enable, "1");
    }

    // The main window on the tone disc, and the CDDB window opened by its
    // command.
    frmcddb* open() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a window closed before
        if (!main)
            main = std::make_unique<frmMain>(engine, messages);
        main->mnuCDDB->trigger();
        frmcddb* window = main->findChild<frmcddb*>();
        if (window)
            window->objCDDB->setTimeout(std::chrono::milliseconds(1500));
        return window;
    }

    bool waitIdle(frmcddb* window) { return QTest::qWaitFor([window] { return !window->Busy(); }, 15000); }

    void click(frmcddb* window, QPushButton* button) {
        button->click();
        ASSERT_TRUE(waitIdle(window));
    }

    QStringList titles() const { return main->TrackList->Tracks().titles(); }
    void setTitles(const QStringList& texts) {
        for (int row = 0; row < texts.size(); ++row)
            main->TrackList->Tracks().setTitle(row + 1, texts[row]);
    }
    static QString cacheFile() { return TitleCacheFile(kDiscId); }
    static QString albumFile() { return AlbumDataFile(kDiscId); }

    TestSupport::TempDataFolders folders;
    Server server;
    CdioEngine engine;
    RecordingMessageBoxes messages;
    std::unique_ptr<frmMain> main;
};

// Two matches for the tone disc, filed under misc and rock (the server lists
// them in that order).
void addTwoMatches(Server& server) {
    server.addRecord("rock", kDiscId, xmcdRecord(kOffsets, 11, "Other Band / Loud", {"A", "B", "C"}));
    server.addRecord("misc", kDiscId,
                     xmcdRecord(kOffsets, 11, "Tone Makers / Sines", {"Low", "Middle", "High"},
                                {"DYEAR=2002", "DGENRE=Tones", "EXTD=Made for tests", "EXTT1=Second tone"}));
}

TEST(CddbCommand, ChecksTheDiscAndStopsPlaybackFirst) {
    TestSupport::TempDataFolders folders;
    FakeCdEngine engine({{"D", "Vendor", "Drive"}});
    RecordingMessageBoxes messages;
    frmMain main(engine, messages);
    const int stopsAtStart = engine.stopCalls;

    main.SetStatusPanelText(1, "Playing...");
    main.mnuCDDB->trigger();
    EXPECT_EQ(engine.stopCalls, stopsAtStart + 1);
    const Message noDisc{Icon::Critical, "Sonvale", "Please insert an audio CD."};
    EXPECT_EQ(messages.shown, QList<Message>{noDisc});
    frmcddb* window = main.findChild<frmcddb*>();
    ASSERT_NE(window, nullptr) << "the window loads before the checks";
    EXPECT_FALSE(window->isVisible());

    // Only the selected row is tested: a data row gives the data CD message
    // even when other rows hold audio.
    engine.disc = {{0, 300, true}, {300, 300, false}};
    main.TrackList->on_cboDevices_currentIndexChanged(0);
    main.TrackList->SelectTrack(2);
    main.SetStatusPanelText(1, "Disc Loaded...");
    messages.shown.clear();
    main.mnuCDDB->trigger();
    EXPECT_EQ(engine.stopCalls, stopsAtStart + 1);
    EXPECT_EQ(messages.shown, (QList<Message>{{Icon::Critical, "Sonvale",
                                               "Can't retrieve info from a data CD. Please insert an audio CD and "
                                               "try again."}}));
    EXPECT_FALSE(window->isVisible());

    main.TrackList->SelectTrack(1);
    main.mnuCDDB->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(main.findChildren<frmcddb*>().size(), 1);
}

TEST_F(CddbWindow, OpensWithItsControlsAndTheStoredSettings) {
    CddbSettings::Save(CddbSettings::Enable, "0");
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), " CDDB - Internet connection is required to use this feature");
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    EXPECT_TRUE(window->Frame7->isVisible());
    EXPECT_FALSE(window->Frame1->isVisible());
    EXPECT_EQ(window->Frame7->title(), "Select");
    EXPECT_EQ(window->Frame1->title(), "Please enter CD info");
    EXPECT_EQ(window->Frame6->title(), "Action");
    EXPECT_EQ(window->Frame2->title(), "CDDB Server Settings");
    // The server settings lie beyond the window's lower right corner.
    EXPECT_FALSE(window->Frame2->geometry().intersects(window->rect()));
    EXPECT_GE(window->Frame2->x(), window->width());
    EXPECT_GE(window->Frame2->y(), window->height());

    const QList<QPushButton*> buttons{window->cmdCDInfo, window->cmdGenreList, window->cmdSiteList,
                                      window->Command1, window->cmdExit};
    QStringList captions;
    for (const QPushButton* button : buttons)
        captions << button->text();
    EXPECT_EQ(captions, (QStringList{"CD &Info", "CDDB &Genre List", " CDDB &Site List", "Submit", "&Exit"}));
    EXPECT_TRUE(window->cmdCDInfo->isDefault());
    EXPECT_EQ(window->cmdDefaultServer->text(), "&Default Server");
    EXPECT_EQ(window->chkEnableCDDB->text(), "Enable CDDB &Lookups");

    EXPECT_EQ(entries(window->Combo1), (QStringList{"blues", "classical", "data", "folk", "jazz", "misc", "rock",
                                                    "country", "newage", "reggae", "soundtrack"}));
    EXPECT_EQ(window->Combo1->currentText(), "");
    EXPECT_FALSE(window->Combo1->isEditable());
    EXPECT_FALSE(window->Titles->isEditable());
    EXPECT_EQ(window->txtyear->text(), "2002");
    EXPECT_EQ(window->txtemail->text(), kEmail);

    EXPECT_EQ(entries(window->lstCDdrives), entries(main->TrackList->cboDevices));
    EXPECT_EQ(window->lstCDdrives->currentIndex(), main->TrackList->cboDevices->currentIndex());
    EXPECT_EQ(window->txtCDDBServer->text(), "127.0.0.1");
    EXPECT_EQ(window->txtCDDBPort->text(), QString::number(server.port()));
    EXPECT_FALSE(window->chkEnableCDDB->isChecked());
}

TEST_F(CddbWindow, WithoutSettingsTheDefaultServer) {
    for (const QString& name : {CddbSettings::Server, CddbSettings::Port, CddbSettings::Enable})
        SettingsStore::DeleteValue(HKEY_CURRENT_USER, "AppSettings\\Vazoz\\DezezEVE", name);
    SettingsStore::DeleteValue(HKEY_CURRENT_USER, ProgramKey, "email");
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->txtCDDBServer->text(), "gnudb.gnudb.org");
    EXPECT_EQ(window->txtCDDBPort->text(), "80");
    EXPECT_TRUE(window->chkEnableCDDB->isChecked());
    EXPECT_EQ(window->txtemail->text(), "");
}

TEST_F(CddbWindow, LookUpListsEveryMatchAndImportsTheFirst) {
    addTwoMatches(server);
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    click(window, window->cmdCDInfo);

    EXPECT_EQ(entries(window->Titles),
              (QStringList{"Tone Makers / Sines (Genre: misc)", "Other Band / Loud (Genre: rock)"}));
    EXPECT_EQ(window->Titles->currentIndex(), 0);
    EXPECT_EQ(window->txtOutput->toPlainText(),
              "Number of Tracks: 3\nPlaying Time: 0:11 (11 seconds)\nYear: 2002\nTitle: Sines\n"
              "Artist: Tone Makers\nGenre: misc\nDisc ID: 0e000903\nExtended Genre: Tones\n"
              "Extended CD Info: Made for tests\n\n"
              "1 - Low\n2 - Middle\nExtended info: Second tone\n3 - High\n");
    EXPECT_EQ(titles(), (QStringList{"Low", "Middle", "High"}));
    EXPECT_EQ(main->TrackList->lvwTracks->topLevelItem(1)->text(TrackListPanel::TitleColumn), "Middle");
    EXPECT_EQ(main->TrackList->SelectedTrack(), 3);
    EXPECT_EQ(readFile(cacheFile()), "Low\r\nMiddle\r\nHigh\r\n");
    EXPECT_EQ(readFile(albumFile()), "artist=Tone Makers\ntitle=Sines\nyear=2002\ngenre=Tones\n");
    EXPECT_EQ(window->strDiscID, kDiscId);

    // The hello carries the address of the e-mail box; the query the disc.
    const QList<QJsonObject> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    const QJsonObject query = requests[0]["params"].toObject();
    EXPECT_EQ(query["cmd"].toString(), "cddb query 0e000903 3 150 375 525 11");
    EXPECT_EQ(query["hello"].toString(), "ripper example.org Sonvale 3.5");
    EXPECT_EQ(query["proto"].toString(), "6");
    EXPECT_EQ(requests[1]["params"].toObject()["cmd"].toString(), "cddb read misc 0e000903");

    // Choosing the other match imports its titles over the first ones.
    window->Titles->setCurrentIndex(1);
    emit window->Titles->activated(1);
    EXPECT_EQ(titles(), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(window->txtOutput->toPlainText().endsWith("Genre: rock\nDisc ID: 0e000903\nExtended Genre: \n"
                                                          "Extended CD Info: \n\n1 - A\n2 - B\n3 - C\n"));
    EXPECT_EQ(readFile(cacheFile()), "A\r\nB\r\nC\r\n");
    EXPECT_EQ(readFile(albumFile()), "artist=Other Band\ntitle=Loud\nyear=\ngenre=rock\n");
    EXPECT_EQ(server.requests().size(), 3) << "choosing asks no server";
}

TEST_F(CddbWindow, WithLookupsDisabledTheDiscAsReadIsImported) {
    addTwoMatches(server);
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    setTitles({"Mine", "Yours", "Ours"});
    window->chkEnableCDDB->setChecked(false);
    window->txtCDDBPort->setText("no port");  // not examined
    window->cmdCDInfo->click();

    EXPECT_FALSE(window->Busy());
    EXPECT_EQ(entries(window->Titles), QStringList{"Note: Enable CDDB Lookups to read track titles"});
    EXPECT_EQ(window->txtOutput->toPlainText(),
              "Number of Tracks: 3\nPlaying Time: 0:11 (11 seconds)\nYear: \nTitle: \nArtist: \nGenre: \n"
              "Disc ID: 0e000903\nExtended Genre: \nExtended CD Info: \n\n"
              "1 - Track 1\n2 - Track 2\n3 - Track 3\n");
    EXPECT_EQ(titles(), (QStringList{"Track 1", "Track 2", "Track 3"}));
    EXPECT_EQ(readFile(cacheFile()), "Track 1\r\nTrack 2\r\nTrack 3\r\n");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CddbWindow, NoMatchLeavesTheListEmptyWithTheErrorReport) {
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    setTitles({"Mine", "Yours", "Ours"});
    click(window, window->cmdCDInfo);
    EXPECT_EQ(window->Titles->count(), 0);
    EXPECT_EQ(window->txtOutput->toPlainText(),
              errorReport("The CDDB server has no entry for this disc (disc id 0e000903)."));
    EXPECT_EQ(titles(), (QStringList{"Mine", "Yours", "Ours"}));
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

TEST_F(CddbWindow, RecordsWithMoreOrFewerTracksThanRows) {
    const struct {
        QList<int> offsets;
        QStringList titles;
        QString lines;        // the track lines of the output
        QStringList rows;     // the track list afterwards
        QByteArray cache;     // "" when no cache file is written
    } cases[] = {
        {{150, 375, 525, 600}, {"W", "X", "Y", "Z"}, "1 - W\n2 - X\n3 - Y\n4 - Z\n", {"W", "X", "Y"}, ""},
        {{150, 375}, {"P", "Q"}, "1 - P\n2 - Q\n", {"P", "Q", "Kept"}, "P\r\nQ\r\nKept\r\n"},
    };
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    for (const auto& c : cases) {
        QFile::remove(cacheFile());
        Server other;
        ASSERT_TRUE(other.running());
        other.addRecord("folk", kDiscId, xmcdRecord(c.offsets, 11, "Some / Record", c.titles));
        window->txtCDDBPort->setText(QString::number(other.port()));
        setTitles({"Kept", "Kept", "Kept"});
        click(window, window->cmdCDInfo);
        EXPECT_TRUE(window->txtOutput->toPlainText().endsWith("\n\n" + c.lines)) << c.lines.toStdString();
        EXPECT_EQ(titles(), c.rows);
        EXPECT_EQ(readFile(cacheFile()), c.cache);
        EXPECT_EQ(QFile::exists(cacheFile()), !c.cache.isEmpty());
    }
}

TEST_F(CddbWindow, AnInexactMatchIsCachedUnderTheEnginesDiscId) {
    server.addRecord("jazz", "0e000904", xmcdRecord({152, 377, 527}, 11, "Near / Enough", {"N1", "N2", "N3"}));
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    click(window, window->cmdCDInfo);
    EXPECT_EQ(entries(window->Titles), QStringList{"Near / Enough (Genre: jazz)"});
    EXPECT_TRUE(window->txtOutput->toPlainText().contains("Disc ID: 0e000904\n"));
    EXPECT_EQ(readFile(cacheFile()), "N1\r\nN2\r\nN3\r\n");
    EXPECT_FALSE(QFile::exists(TitleCacheFile("0e000904")));
}

TEST_F(CddbWindow, APortThatIsNoNumberStopsEveryCommandBeforeTheServer) {
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    window->txtCDDBPort->setText("8o");
    const QString report = errorReport("The CDDB port \"8o\" is not a whole number.");
    for (QPushButton* command : {window->cmdCDInfo, window->cmdGenreList, window->cmdSiteList}) {
        window->txtOutput->clear();
        command->click();
        EXPECT_FALSE(window->Busy());
        EXPECT_EQ(window->txtOutput->toPlainText(), report) << command->text().toStdString();
    }
    setTitles({"One", "Two", "Three"});
    window->Command1->click();  // shows the fields
    window->Command1->click();
    EXPECT_EQ(messages.shown, (QList<Message>{{Icon::Warning, "The following error occurred",
                                               "The CDDB port \"8o\" is not a whole number."}}));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CddbWindow, ServerFaultsEndInTheErrorReportAndTheWindowGoesOn) {
    const struct {
        QStringList serverArguments;  // empty: nothing listens on the port
        QString description;          // what the report says, in part
    } cases[] = {
        {{}, "refused the connection."},
        {{"--fault", "slow", "--delay", "4"}, "did not answer within 1.5 seconds."},
        {{"--fault", "stall", "--delay", "4", "--fault-on", "read"}, "did not answer within 1.5 seconds."},
        {{"--fault", "truncated"}, "closed the connection before its answer was complete."},
        {{"--fault", "close", "--fault-on", "read"}, "closed the connection before its answer was complete."},
        {{"--fault", "garbage"}, "The CDDB server sent something that is not a CDDB answer: "},
        {{"--fault", "bad-http"}, "The CDDB server sent something that is not an HTTP answer: "},
    };
    addTwoMatches(server);
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    setTitles({"Mine", "Yours", "Ours"});
    for (const auto& c : cases) {
        std::unique_ptr<Server> faulty;
        int port = CddbTest::closedPort();
        if (!c.serverArguments.isEmpty()) {
            faulty = std::make_unique<Server>(c.serverArguments);
            ASSERT_TRUE(faulty->running());
            addTwoMatches(*faulty);
            port = faulty->port();
        }
        window->txtCDDBPort->setText(QString::number(port));
        click(window, window->cmdCDInfo);
        const QString text = window->txtOutput->toPlainText();
        EXPECT_TRUE(text.startsWith(errorReport("")) && text.contains(c.description)) << text.toStdString();
        EXPECT_EQ(window->Titles->count(), 0);
        EXPECT_TRUE(window->cmdCDInfo->isEnabled());
        EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(titles(), (QStringList{"Mine", "Yours", "Ours"}));
        EXPECT_FALSE(QFile::exists(cacheFile()));
    }
    // The port typed into the box is used at once, without closing the window.
    window->txtCDDBPort->setText(QString::number(server.port()));
    click(window, window->cmdCDInfo);
    EXPECT_EQ(titles(), (QStringList{"Low", "Middle", "High"}));
}

TEST_F(CddbWindow, TheWindowAnswersWhileTheServerIsSlow) {
    Server slow({"--fault", "slow", "--delay", "1", "--fault-on", "query"});
    ASSERT_TRUE(slow.running());
    addTwoMatches(slow);
    pointAt(slow.port());
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    window->objCDDB->setTimeout(std::chrono::milliseconds(8000));

    bool timerRan = false;
    bool lockedMeanwhile = false;
    QTimer::singleShot(200, window, [&] {
        timerRan = window->Busy();
        lockedMeanwhile = !window->cmdCDInfo->isEnabled() && !window->cmdGenreList->isEnabled() &&
                          !window->Command1->isEnabled() && window->cmdExit->isEnabled() &&
                          window->txtOutput->toPlainText() == "Querying database, please wait..." &&
                          window->cursor().shape() == Qt::WaitCursor;
    });
    window->cmdCDInfo->click();
    EXPECT_TRUE(window->Busy());
    ASSERT_TRUE(waitIdle(window));
    EXPECT_TRUE(timerRan) << "the event loop ran while the server was asked";
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_EQ(titles(), (QStringList{"Low", "Middle", "High"}));
    EXPECT_TRUE(window->cmdCDInfo->isEnabled());
}

TEST_F(CddbWindow, ClosingWhileTheServerIsAskedDropsTheAnswer) {
    Server slow({"--fault", "slow", "--delay", "1", "--fault-on", "query"});
    ASSERT_TRUE(slow.running());
    addTwoMatches(slow);
    pointAt(slow.port());
    QPointer<frmcddb> window = open();
    ASSERT_FALSE(window.isNull());
    window->objCDDB->setTimeout(std::chrono::milliseconds(5000));
    setTitles({"Mine", "Yours", "Ours"});
    window->cmdCDInfo->click();
    window->txtCDDBServer->setText("localhost");
    window->cmdExit->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 3000));
    EXPECT_EQ(CddbSettings::Read(CddbSettings::Server), "localhost");
    QTest::qWait(1800);  // the server answers meanwhile
    EXPECT_EQ(titles(), (QStringList{"Mine", "Yours", "Ours"}));
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

// Texts from the server name nothing but the track titles: the files the
// import writes are named by the disc id, inside the title cache folder.
TEST_F(CddbWindow, HostileRecordTextsStayTitles) {
    const QString huge(100000, QChar('x'));
    server.addRecord("misc", kDiscId,
                     xmcdRecord(kOffsets, 11, "..\\/../etc / passwd\x01", {"../../../escape", "a\\tb\x02" "c", huge},
                                {"DYEAR=" + huge, "EXTT0=" + QString(20, QChar(0x07))}));
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    click(window, window->cmdCDInfo);
    const QStringList rows = titles();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "../../../escape");
    EXPECT_EQ(rows[1], "a b c");
    EXPECT_EQ(rows[2], huge.left(4096));
    EXPECT_TRUE(window->txtOutput->toPlainText().startsWith("Number of Tracks: 3\n"));
    const AlbumData album = ReadAlbumData(kDiscId);
    EXPECT_EQ(album.artist, "..\\/../etc");
    EXPECT_EQ(album.title, "passwd ");  // control characters become blanks
    EXPECT_EQ(album.year.size(), 4096);

    QStringList written;
    for (QDirIterator it(folders.userDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        written << QDir(folders.userDir()).relativeFilePath(it.next());
    written.sort();
    EXPECT_EQ(written, (QStringList{"CDDB/0e000903.album", "CDDB/0e000903.db", "images/tones.bin",
                                    "images/tones.cue", "settings.sqlite"}));
    EXPECT_TRUE(QDir(folders.scratch()).isEmpty());
}

TEST_F(CddbWindow, AReplyTooLongForTheClientIsAnError) {
    server.addRecord("misc", kDiscId,
                     xmcdRecord(kOffsets, 11, "Big / Record", {"a", "b", QString(1500000, QChar('y'))}));
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    click(window, window->cmdCDInfo);
    const QString text = window->txtOutput->toPlainText();
    EXPECT_TRUE(text.startsWith(errorReport("The CDDB server 127.0.0.1 port")) &&
                text.endsWith("sent more than 1024 KB; its answer was not read."))
        << text.left(300).toStdString();
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

TEST_F(CddbWindow, GenreAndSiteLists) {
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    window->Command1->click();  // the submission's fields
    window->Titles->addItem("left over");
    click(window, window->cmdGenreList);
    EXPECT_TRUE(window->Frame7->isVisible());
    EXPECT_FALSE(window->Frame1->isVisible());
    EXPECT_EQ(window->Titles->count(), 0);
    EXPECT_EQ(window->txtOutput->toPlainText(),
              "Getting list of all CDDB Genres...\n\n"
              "CDDB Genre: blues\nCDDB Genre: classical\nCDDB Genre: country\nCDDB Genre: data\n"
              "CDDB Genre: folk\nCDDB Genre: jazz\nCDDB Genre: misc\nCDDB Genre: newage\n"
              "CDDB Genre: reggae\nCDDB Genre: rock\nCDDB Genre: soundtrack\n");
    EXPECT_EQ(server.requests()[0]["params"].toObject()["cmd"].toString(), "cddb lscat");

    click(window, window->cmdSiteList);
    EXPECT_EQ(window->txtOutput->toPlainText(),
              "Getting list of all CDDB Sites...\n\n"
              "Description: Test server, London\nSite: cddb.example.org\nAddress: /~cddb/cddb.cgi\nPort: 80\n"
              "Protocol: http\nLatitude: N051.30\nLongitude: W000.07\n\n"
              "Description: Test server, London\nSite: cddb.example.org\nAddress: -\nPort: 8880\n"
              "Protocol: cddbp\nLatitude: N051.30\nLongitude: W000.07\n\n");

    Server noGenres({"--categories", ""});
    ASSERT_TRUE(noGenres.running());
    window->txtCDDBPort->setText(QString::number(noGenres.port()));
    click(window, window->cmdGenreList);
    EXPECT_EQ(window->txtOutput->toPlainText(), "Getting list of all CDDB Genres...\n\n");

    window->txtCDDBPort->setText(QString::number(CddbTest::closedPort()));
    click(window, window->cmdSiteList);
    EXPECT_TRUE(window->txtOutput->toPlainText().contains("refused the connection."));
}

TEST_F(CddbWindow, TheFirstSubmitClickShowsTheFieldsAndSendsNothing) {
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    setTitles({"One", "Two", "Three"});
    window->Command1->click();
    EXPECT_TRUE(window->Frame1->isVisible());
    EXPECT_FALSE(window->Frame7->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    click(window, window->cmdCDInfo);
    EXPECT_TRUE(window->Frame7->isVisible());
    EXPECT_FALSE(window->Frame1->isVisible());
}

TEST_F(CddbWindow, ADefaultTitleHandsTheUserToItsRename) {
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    main->show();
    window->Combo1->setCurrentText("rock");
    window->Command1->click();
    setTitles({"Named", "Track 2", "Track 3"});
    window->Command1->click();
    EXPECT_EQ(messages.shown,
              (QList<Message>{{Icon::Information, "Error: can't submit default track titles to FreeCDDB server.",
                               "Track #2 must have a title."}}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(main->TrackList->SelectedTrack(), 2);
    auto* editor = main->TrackList->lvwTracks->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the row's title is being edited";
    EXPECT_EQ(editor->text(), "Track 2");
    EXPECT_TRUE(server.requests().isEmpty());

    // The CDDB command shows the window again, fields as they were. A
    // default title in another row, or in other letter case, is a title.
    QTest::keyClick(editor, Qt::Key_Escape);
    main->mnuCDDB->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Frame1->isVisible());
    setTitles({"Track 2", "track 2", "TRACK 3"});
    messages.shown.clear();
    click(window, window->Command1);
    EXPECT_EQ(messages.shown, (QList<Message>{{Icon::Information, "Finished",
                                               "Done.  It may take a while to be saved to server database."}}));
}

TEST_F(CddbWindow, SubmissionAsTheServerReceivedIt) {
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    setTitles({"One", "Two", "Three"});
    window->Command1->click();
    window->txtartist->setText("Tone Makers");
    window->txttitle->setText("Sines");
    window->Combo1->setCurrentIndex(window->Combo1->findText("newage"));
    window->txtgenre->setText("Synth");
    window->txtextended->setPlainText("Line one\nline two");
    window->txtemail->setText("sender@example.org");
    click(window, window->Command1);

    EXPECT_EQ(messages.shown, (QList<Message>{{Icon::Information, "Finished",
                                               "Done.  It may take a while to be saved to server database."}}));
    EXPECT_EQ(window->Titles->count(), 0);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(window->txtOutput->toPlainText().startsWith(
        "Number of Tracks: 3\nPlaying Time: 0:11 (11 seconds)\nYear: 2002\nTitle: Sines\nArtist: Tone Makers\n"
        "Genre: newage\nDisc ID: 0e000903\nExtended Genre: Synth\nExtended CD Info: Line one\nline two\n"));
    EXPECT_EQ(readFile(cacheFile()), "One\r\nTwo\r\nThree\r\n");
    EXPECT_EQ(readFile(albumFile()), "artist=Tone Makers\ntitle=Sines\nyear=2002\ngenre=Synth\n");

    const QList<QJsonObject> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0]["method"].toString(), "POST");
    EXPECT_EQ(requests[0]["path"].toString(), "/~cddb/submit.cgi");
    const QJsonObject headers = requests[0]["headers"].toObject();
    EXPECT_EQ(headers["Category"].toString(), "newage");
    EXPECT_EQ(headers["Discid"].toString(), kDiscId);
    EXPECT_EQ(headers["User-Email"].toString(), "sender@example.org");
    EXPECT_EQ(headers["Submit-Mode"].toString(), "submit");
    const QString body = requests[0]["body"].toString();
    EXPECT_TRUE(body.contains("\nDISCID=0e000903\nDTITLE=Tone Makers / Sines\nDYEAR=2002\nDGENRE=Synth\n"
                              "TTITLE0=One\nTTITLE1=Two\nTTITLE2=Three\nEXTD=Line one\\nline two\n"))
        << body.toStdString();
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "email"), "sender@example.org");
}

TEST_F(CddbWindow, RefusedSubmissionsKeepTheFields) {
    Server refusing({"--refuse-submit"});
    ASSERT_TRUE(refusing.running());
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    setTitles({"One", "Two", "Three"});
    window->Command1->click();
    window->txtartist->setText("Tone Makers");

    // With the fields as they stand (no genre) nothing is sent.
    click(window, window->Command1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, Icon::Warning);
    EXPECT_EQ(messages.shown[0].title, "The following error occurred");
    EXPECT_TRUE(messages.shown[0].text.startsWith("Choose a genre")) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());

    window->Combo1->setCurrentText("rock");
    window->txtCDDBPort->setText(QString::number(refusing.port()));
    messages.shown.clear();
    click(window, window->Command1);
    EXPECT_EQ(messages.shown, (QList<Message>{{Icon::Warning, "The following error occurred",
                                               "The CDDB server refused the submission: 500 Invalid header "
                                               "information: submission refused."}}));
    EXPECT_EQ(window->txtartist->text(), "Tone Makers");
    EXPECT_EQ(window->Combo1->currentText(), "rock");
    EXPECT_EQ(window->txtyear->text(), "2002");
    EXPECT_EQ(window->Titles->count(), 0);
    EXPECT_EQ(readFile(cacheFile()), "One\r\nTwo\r\nThree\r\n") << "the titles are saved before they are sent";
}

TEST_F(CddbWindow, DefaultServerAndClosingSaveTheServerSettings) {
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    window->txtCDDBServer->setText("cddb.local");
    window->chkEnableCDDB->setChecked(false);
    window->cmdDefaultServer->click();
    EXPECT_EQ(window->txtCDDBServer->text(), "gnudb.gnudb.org");
    EXPECT_EQ(window->txtCDDBPort->text(), "80");
    EXPECT_TRUE(window->chkEnableCDDB->isChecked());
    EXPECT_EQ(CddbSettings::Read(CddbSettings::Server), "127.0.0.1") << "nothing is saved before closing";
    window->cmdExit->click();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(CddbSettings::Read(CddbSettings::Server), "gnudb.gnudb.org");
    EXPECT_EQ(CddbSettings::Read(CddbSettings::Port), "80");
    EXPECT_EQ(CddbSettings::Read(CddbSettings::Enable), "1");

    // Closing the main window closes this one, which saves the boxes as typed.
    window = open();
    ASSERT_NE(window, nullptr);
    window->txtCDDBServer->setText("cddb.local");
    window->txtCDDBPort->setText("88 80");
    window->chkEnableCDDB->setChecked(false);
    main->close();
    EXPECT_EQ(CddbSettings::Read(CddbSettings::Server), "cddb.local");
    EXPECT_EQ(CddbSettings::Read(CddbSettings::Port), "88 80");
    EXPECT_EQ(CddbSettings::Read(CddbSettings::Enable), "0");
}

TEST_F(CddbWindow, TheEmailIsSavedOnEveryChange) {
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    window->txtemail->clear();
    QStringList saved;
    QObject::connect(window->txtemail, &QLineEdit::textChanged, window, [&saved] {
        saved << SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "email").value_or("(missing)");
    });
    QTest::keyClicks(window->txtemail, "a@b");
    EXPECT_EQ(saved, (QStringList{"a", "a@", "a@b"}));
    window->txtemail->clear();
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "email"), QString(""));
}

// The album data of an import reaches the tags of the files extracted from
// the disc, as ffprobe and mutagen read them.
TEST_F(CddbWindow, ImportedAlbumDataTagsTheRippedFiles) {
    addTwoMatches(server);
    frmcddb* window = open();
    ASSERT_NE(window, nullptr);
    click(window, window->cmdCDInfo);
    window->close();

    const QString out = folders.scratch() + "/out/";
    main->Frame4->txtFilename->setText(out);
    main->Frame4->OutputSettings->SelectEncoderKind(Mp3Kind);
    main->TrackList->Tracks().setTicked(2, true);
    main->SetStatusPanelText(3, QString());
    main->Frame4->cmdgo->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->StatusPanelText(3) == "DONE!"; }, 60000));

    const QString file = out + "Middle.mp3";
    const ProbedAudio probe = ProbeAudioFile(file);
    EXPECT_EQ(probe.tags.value("title"), "Middle");
    EXPECT_EQ(probe.tags.value("album"), "Sines");
    EXPECT_EQ(probe.tags.value("artist"), "Tone Makers");
    EXPECT_EQ(probe.tags.value("date"), "2002");
    EXPECT_EQ(probe.tags.value("genre"), "Tones");

    const TestSupport::ToolRun mutagen = TestSupport::runTool(
        "/usr/bin/python3",
        {"-c",
         "import json, sys\nfrom mutagen.id3 import ID3\ntags = ID3(sys.argv[1])\n"
         "print(json.dumps({k: str(tags[k]) for k in ('TALB', 'TPE1', 'TCON', 'TIT2') if k in tags}))",
         file});
    ASSERT_EQ(mutagen.exitCode, 0) << mutagen.err.toStdString();
    const QJsonObject frames = QJsonDocument::fromJson(mutagen.out).object();
    EXPECT_EQ(frames["TALB"].toString(), "Sines");
    EXPECT_EQ(frames["TPE1"].toString(), "Tone Makers");
    EXPECT_EQ(frames["TCON"].toString(), "Tones");
    EXPECT_EQ(frames["TIT2"].toString(), "Middle");
}

}  // namespace
