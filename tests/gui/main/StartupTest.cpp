#include "core/disc/CdioEngine.h"
#include "core/disc/TitleCache.h"
#include "core/files/AppPaths.h"
#include "core/settings/Installation.h"
#include "core/settings/Registry.h"
#include "core/startup/StartupRules.h"
#include "gui/controls/cpvProgressBar.h"
#include "gui/convert/frmconverter.h"
#include "gui/encode/ExtractionPanel.h"
#include "gui/encode/OutputSettingsFrame.h"
#include "gui/main/frmAbout.h"
#include "gui/main/frmMain.h"
#include "gui/main/frmresolution.h"
#include "support/ConvertTestFiles.h"
#include "support/DiscTestSupport.h"
#include "support/EncodedFileProbe.h"
#include "support/FakeCdEngine.h"
#include "support/RecordingMessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Icon = RecordingMessageBoxes::Icon;
using Result = frmAbout::StartupResult;

const QString kMachineStore = QStringLiteral("machine.sqlite");

class Startup : public ::testing::Test {
protected:
    static QWidgetList visibleWindows() {
        QWidgetList shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                shown << window;
        return shown;
    }
    void installProperly() {
        ASSERT_TRUE(Installation::WriteMachineStore(QDir(folders.installDir()).filePath(kMachineStore),
                                                    folders.installDir(), "/usr/bin"));
    }
    void setSkin(const std::optional<QString>& skin, const std::optional<QString>& skin2) {
        if (skin)
            SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin", *skin);
        if (skin2)
            SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin2", *skin2);
    }

    TestSupport::TempDataFolders folders;
    FakeCdEngine engine;
    RecordingMessageBoxes messages;
};

TEST_F(Startup, AProperInstallationStartsTheMainWindow) {
    installProperly();
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(1024, 768)), Result::MainWindowShown);
    EXPECT_TRUE(messages.shown.isEmpty());
    ASSERT_NE(about.mainWindow(), nullptr);
    EXPECT_TRUE(about.mainWindow()->isVisible());
    EXPECT_FALSE(about.isVisible());
}

TEST_F(Startup, ABrokenInstallationEndsWithTheSkinMessage) {
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(1024, 768)), Result::SkinMissing);
    const RecordingMessageBoxes::Message expected{Icon::Warning, "Error",
                                                  "Skin not found. Please reinstall this software."};
    EXPECT_EQ(messages.shown, QList<RecordingMessageBoxes::Message>{expected});
    EXPECT_EQ(about.mainWindow(), nullptr);
}

// A damaged settings store is set aside and the user told once; the
// program starts with the installation's values.
TEST_F(Startup, ADamagedSettingsStoreIsSetAsideAndTheProgramStarts) {
    installProperly();
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "Save", "/music/");
    QFile store(SettingsStore::DatabaseFile(HKEY_CURRENT_USER));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(QByteArray(8192, '\x5a'));
    store.close();

    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(1024, 768)), Result::MainWindowShown);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, Icon::Information);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("The settings file \"%1\" was damaged. It has been "
                                                                 "set aside as \"%2/settings-")
                                                      .arg(store.fileName(), folders.userDir())))
        << messages.shown[0].text.toStdString();
    const QStringList setAside = QDir(folders.userDir()).entryList({"settings-*-damaged.sqlite"});
    ASSERT_EQ(setAside.size(), 1);
    EXPECT_EQ(QFile(QDir(folders.userDir()).filePath(setAside[0])).size(), 8192);
}

// A store another program holds, or a data folder that cannot be written:
// the program says so, by file or folder and reason, and ends; the skin
// message is only for missing skin settings.
TEST_F(Startup, SettingsInUseAreNamedAndTheProgramEnds) {
    installProperly();
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "Save", "/music/");
    const QString file = SettingsStore::DatabaseFile(HKEY_CURRENT_USER);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    frmAbout about(engine, messages);
    about.setSettingsLockWait(std::chrono::milliseconds(200));
    EXPECT_EQ(about.Form_Load(QSize(1024, 768)), Result::SettingsUnusable);
    sqlite3_close(other);
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Warning, "Error",
                                   QStringLiteral("The settings are in use by another program, which holds the file "
                                                  "\"%1\". Please close it and start this program again.")
                                       .arg(file)}}));
    EXPECT_EQ(about.mainWindow(), nullptr);
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "Save"), QStringLiteral("/music/"));
}

TEST_F(Startup, AnUnwritableDataFolderIsNamedWithItsReason) {
    installProperly();
    QFile plain(QDir(folders.scratch()).filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString folder = QDir(folders.scratch()).filePath("plain/sonvale");
    AppPaths::setUserDataDir(folder);
    frmAbout about(engine, messages);
    const Result result = about.Form_Load(QSize(1024, 768));
    AppPaths::setUserDataDir(folders.userDir());
    EXPECT_EQ(result, Result::SettingsUnusable);
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Warning, "Error",
                                   QStringLiteral("The settings cannot be kept in the folder \"%1\": Not a "
                                                  "directory.")
                                       .arg(folder)}}));
}

// A request to end the program (SIGTERM when the session ends) cancels a
// running job as Cancel does and closes the window: the finished track
// stays whole, the interrupted one leaves no file, the title cache is
// written, and no message waits for a user who is gone.
TEST_F(Startup, ARequestToEndCancelsTheJobAndClosesTheWindow) {
    installProperly();
    ASSERT_FALSE(TestSupport::makeImage(folders.userImages(), "disc.cue", {"noise:2", "noise:60", "noise:60"}).isEmpty());
    CdioEngine disc;
    frmAbout about(disc, messages);
    ASSERT_EQ(about.Form_Load(QSize(1024, 768)), Result::MainWindowShown);
    frmMain* window = about.mainWindow();
    const QString out = folders.scratch() + "/out/";
    window->Frame4->txtFilename->setText(out);
    window->Frame4->OutputSettings->SelectEncoderKind(Mp3Kind);
    window->mnuSelectAll->trigger();
    bool requested = false;
    QObject::connect(&disc, &ZARivizoX::ExtractionStatus, window, [&](ExtractionStatusCode code, long) {
        if (code == ExtractionStatusCode::Progress && window->Frame4->CurrentTrack == 2 && !requested) {
            requested = true;
            ::raise(SIGTERM);
        }
    });
    window->Frame4->cmdgo->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 60000));
    EXPECT_TRUE(requested);
    EXPECT_FALSE(window->Frame4->IsRipping);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"Track 1.mp3"});
    EXPECT_NEAR(ProbeAudioFile(out + "Track 1.mp3").duration, 2.0, 0.06);
    EXPECT_TRUE(QFile::exists(TitleCacheFile(disc.DiscId())));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The same request with the File Converter open and converting ends the
// program too: every window closes, the run stops as Cancel stops it, and
// nothing of its output stays.
TEST_F(Startup, ARequestToEndClosesTheConverterAndStopsItsRun) {
    installProperly();
    CdioEngine disc;
    frmAbout about(disc, messages);
    ASSERT_EQ(about.Form_Load(QSize(1024, 768)), Result::MainWindowShown);
    about.mainWindow()->mnuConverter->trigger();
    QPointer<frmconverter> converter;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<frmconverter*>(window))
            converter = found;
    ASSERT_FALSE(converter.isNull());
    const QString source = ConvertTest::copyInto(ConvertTest::toneWav(), folders.scratch(), "song.wav");
    const QString out = folders.scratch() + "/out/";
    converter->listbox->addItem(source);
    converter->outputfile->setText(out);
    bool requested = false;
    QObject::connect(converter->ProgressConvert, &cpvProgressBar::Change, converter, [&] {
        if (converter->ProgressConvert->Value() > 10 && !requested) {
            requested = true;
            ::raise(SIGTERM);
        }
    });
    converter->cmdConvert->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter.isNull(); }, 10000)) << "the converter goes once its run ends";
    EXPECT_TRUE(requested);
    EXPECT_FALSE(about.mainWindow()->isVisible());
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The request also closes what the main window does not own: a message
// waiting for an answer, and the resolution window.
TEST_F(Startup, ARequestToEndClosesAMessageAndTheResolutionWindow) {
    installProperly();
    frmAbout about(engine, messages);
    ASSERT_EQ(about.Form_Load(QSize(1024, 768)), Result::MainWindowShown);
    bool answered = false;
    bool leftOpen = false;
    QTimer::singleShot(0, about.mainWindow(), [&] {
        QMessageBox box(QMessageBox::Information, "Sonvale", "A question", QMessageBox::Ok, about.mainWindow());
        QTimer::singleShot(100, [] { ::raise(SIGTERM); });
        QTimer::singleShot(3000, &box, [&] {  // so that a failure does not hang the test
            leftOpen = true;
            box.close();
        });
        box.exec();
        answered = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    EXPECT_FALSE(leftOpen);
    EXPECT_TRUE(visibleWindows().isEmpty()) << visibleWindows().size();

    frmAbout narrow(engine, messages);
    ASSERT_EQ(narrow.Form_Load(QSize(640, 480)), Result::ResolutionOffered);
    ASSERT_EQ(visibleWindows().size(), 1);
    ::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return visibleWindows().isEmpty(); }, 3000));
}

// Closing the main window ends the program even with other windows open:
// it unloads the File Converter and the tag editor's chooser, which would
// otherwise keep the program running and bring the unloaded window back.
TEST_F(Startup, ClosingTheMainWindowClosesEveryWindowItOpened) {
    installProperly();
    frmAbout about(engine, messages);
    ASSERT_EQ(about.Form_Load(QSize(1024, 768)), Result::MainWindowShown);
    frmMain* window = about.mainWindow();
    window->mnuConverter->trigger();
    window->mnuTagEditor->trigger();
    ASSERT_EQ(visibleWindows().size(), 3);
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return visibleWindows().isEmpty(); }, 3000)) << visibleWindows().size();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->isVisible()) << "closing the others does not bring it back";
}

TEST_F(Startup, SkinNoneStartsTheMainWindow) {
    setSkin(QStringLiteral("none"), QStringLiteral("x"));
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(800, 600)), Result::MainWindowShown);
}

struct ScreenCase {
    int width;
    int height;
    Result result;
};

class ScreenWidth : public Startup, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenWidth, ANarrowScreenOffersALargerMode) {
    installProperly();
    const ScreenCase& c = GetParam();
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(c.width, c.height)), c.result);
    if (c.result == Result::ResolutionOffered) {
        const QString text = QStringLiteral("Your current screen resolution is %1 by %2.  An higher resolution "
                                            "is required to run this software.")
                                 .arg(c.width)
                                 .arg(c.height);
        EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{{Icon::Information, "Error", text}}));
        ASSERT_NE(about.resolutionWindow(), nullptr);
        EXPECT_TRUE(about.resolutionWindow()->isVisible());
        EXPECT_EQ(about.mainWindow(), nullptr);
    } else {
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(about.resolutionWindow(), nullptr);
        ASSERT_NE(about.mainWindow(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenWidth,
                         ::testing::Values(ScreenCase{799, 600, Result::ResolutionOffered},
                                           ScreenCase{640, 480, Result::ResolutionOffered},
                                           ScreenCase{800, 600, Result::MainWindowShown},
                                           ScreenCase{800, 200, Result::MainWindowShown}));

TEST_F(Startup, ANarrowScreenIsReportedBeforeTheSkinCheck) {
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(QSize(799, 600)), Result::ResolutionOffered);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front().title, QStringLiteral("Error"));
    EXPECT_TRUE(messages.shown.front().text.startsWith("Your current screen resolution is 799 by 600."));
}

TEST_F(Startup, ASecondCopyIsRefusedWhileTheFirstRuns) {
    installProperly();
    auto first = std::make_unique<frmAbout>(engine, messages);
    ASSERT_EQ(first->Form_Load(QSize(1024, 768)), Result::MainWindowShown);

    frmAbout second(engine, messages);
    EXPECT_EQ(second.Form_Load(QSize(1024, 768)), Result::AlreadyRunning);
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Information, "Sonvale", "A copy of this program is running."}}));
    EXPECT_EQ(second.mainWindow(), nullptr);
    EXPECT_TRUE(first->mainWindow()->isVisible()) << "the first copy is untouched";

    first.reset();
    frmAbout third(engine, messages);
    EXPECT_EQ(third.Form_Load(QSize(1024, 768)), Result::MainWindowShown) << "the lock goes with the program";
}

TEST_F(Startup, ChoosingAModeAsksForARestartAndEnds) {
    for (QPushButton* frmresolution::*button : {&frmresolution::cmd800, &frmresolution::cmd1024}) {
        RecordingMessageBoxes seen;
        frmresolution window(seen);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Change resolution"));
        EXPECT_EQ(window.Label1->text(), QStringLiteral("Select a screen solution to change"));
        window.show();
        (window.*button)->click();
        EXPECT_EQ(seen.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Information, "Sonvale", "Done! Please restart this program."}}));
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(Startup, TheModeButtonsOfferTwoSizes) {
    frmresolution window(messages);
    EXPECT_EQ(window.cmd800->text(), QStringLiteral("800 by 600"));
    EXPECT_EQ(window.cmd1024->text(), QStringLiteral("1024 by 768"));
}

TEST_F(Startup, WithoutX11TheModeCannotBeChanged) {
    frmresolution window(messages);
    EXPECT_EQ(window.ChangeRes(1024, 768, 16), 0);
}

// The screen is measured in device pixels. ctest runs this on a 1280 by 900
// screen that Qt scales by 2 (SONVALE_TEST_SCREEN names it); there the
// program must start, though Qt's own pixels make it 640 by 450.
TEST(ScaledScreen, IsMeasuredInDevicePixelsAndPassesTheCheck) {
    const QByteArray screen = qgetenv("SONVALE_TEST_SCREEN");
    if (screen.isEmpty())
        GTEST_SKIP() << "runs on the scaled screen of its own ctest entry";
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(640, 450)) << "Qt scales the screen by 2";
    EXPECT_EQ(frmAbout::MeasureScreen(), QSize(1280, 900));

    TestSupport::TempDataFolders folders;
    ASSERT_TRUE(Installation::WriteMachineStore(QDir(folders.installDir()).filePath(kMachineStore),
                                                folders.installDir(), "/usr/bin"));
    FakeCdEngine engine;
    RecordingMessageBoxes messages;
    frmAbout about(engine, messages);
    EXPECT_EQ(about.Form_Load(frmAbout::MeasureScreen()), Result::MainWindowShown);
    EXPECT_TRUE(messages.shown.isEmpty());
}

}  // namespace
