// The skin on the program's own windows: the main window's load and its Skin
// menu, the File Converter, the tag chooser and editor, and the windows that
// stay plain.
#include "InstalledSkins.h"
#include "core/settings/Registry.h"
#include "core/skin/RandomHue.h"
#include "gui/cddb/frmcddb.h"
#include "gui/controls/ButtonEx.h"
#include "gui/disc/TrackListPanel.h"
#include "gui/convert/frmconverter.h"
#include "gui/encode/ExtractionPanel.h"
#include "gui/files/FolderChooser.h"
#include "gui/main/frmAbout.h"
#include "gui/main/frmMain.h"
#include "gui/player/PlayerPanel.h"
#include "gui/skin/Skin.h"
#include "gui/tags/frmChoose.h"
#include "gui/tags/frmTag.h"
#include "support/DiscTestSupport.h"
#include "support/FakeCdEngine.h"
#include "support/ModalAnswer.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using InstalledSkins::SkinFileAnswer;

// Skins are compared by their text colour: this reads the WindowText role of the widget's current
// palette, which a worn skin replaces and a plain widget takes from the application.
QColor TextOf(const QWidget* window) { return window->palette().color(QPalette::WindowText); }

// The one shown window of a kind, or none.
template <class Window>
Window* Shown() {
    // Scans every top-level widget and returns the first visible one of the type; the converter
    // and the chooser open as top-level windows, so a menu trigger followed by this call finds the
    // window it just opened.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

class SkinnedWindows : public ::testing::Test {
protected:
    // Each test starts from freshly installed skin files, so "new" and the `Installed` names below
    // resolve to real files in the install folder.
    void SetUp() override { ASSERT_TRUE(InstalledSkins::Install(folders.installDir())); }
    // The converter and the chooser close with the main window; they go
    // before the next test.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Full path of an installed skin file, the form the settings hold once a skin is chosen from a
    // file.
    QString Installed(const char* name) const { return InstalledSkins::PathOf(folders.installDir(), name); }
    // The main window reads "skin" and "hue1" from here when it loads, so each test writes them
    // before `OpenMain`.
    static void Write(const QString& name, const QString& text) {
        SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, name, text);
    }
    static std::optional<QString> Read(const QString& name) {
        return SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, name);
    }
    // Waits until the window is exposed so that later key presses and palette checks see a shown
    // window; EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void.
    std::unique_ptr<frmMain> OpenMain() {
        auto window = std::make_unique<frmMain>(engine, messages);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    frmconverter* OpenConverter(frmMain& window) {
        window.mnuConverter->trigger();
        return Shown<frmconverter>();
    }
    frmChoose* OpenChooser(frmMain& window) {
        window.mnuTagEditor->trigger();
        return Shown<frmChoose>();
    }
    // Opens the tag editor on an MP3 file from the chooser, as a double
    // click does, and runs `check` on it while it is open.
    void OpenEditor(frmChoose& chooser, const std::function<void(frmTag&)>& check) {
        // The file is the 4-byte header plus 4000 zero bytes, 4004 bytes in all, with no tag.
        QFile mp3(QDir(folders.scratch()).filePath("song.mp3"));
        ASSERT_TRUE(mp3.open(QIODevice::WriteOnly));
        mp3.write(QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(4000, '\0'));
        mp3.close();
        chooser.setFolder(folders.scratch());
        // Holds only if the scratch folder has no other MP3 file, since the chooser lists just MP3
        // files.
        ASSERT_EQ(chooser.fileMP3->count(), 1);
        // The callback runs inside the editor's modal loop; `reject` ends that loop so the
        // double-click handler below can return.
        ModalAnswer answer([&](QWidget* modal) {
            auto* editor = qobject_cast<frmTag*>(modal);
            ASSERT_NE(editor, nullptr);
            check(*editor);
            editor->reject();
        });
        chooser.on_fileMP3_itemDoubleClicked(chooser.fileMP3->item(0));
        // Fails the test if the editor never opened modally and `check` never ran.
        EXPECT_TRUE(answer.seen());
    }

    // Which set the main window shows; ButtonEx twins, the separator and the
    // common slider together, or the standard buttons and the skin's slider.
    static void ExpectOwnDrawn(const frmMain& window, bool ownDrawn) {
        // Each twin must be hidden exactly when the window is not own-drawn; the streamed class
        // name tells which widget failed.
        const PlayerPanel& player = *window.Frame1;
        for (const QWidget* twin : std::initializer_list<const QWidget*>{
                 player.cmdplay1, player.cmdpause1, player.cmdstop1, player.cmdback1, player.cmdforward1,
                 player.cmdeject1, player.cmdload1, player.cmdextract1, player.Frame21, player.Slider21,
                 window.Frame4->cmdgo1, window.Frame4->cmdcancel1})
            EXPECT_EQ(twin->isHidden(), !ownDrawn) << twin->metaObject()->className();
        // Standard widgets, including the filename button and `openf2` that have no twin in the
        // list above, are hidden exactly when the own-drawn set shows.
        for (const QWidget* standard : std::initializer_list<const QWidget*>{
                 player.cmdplay, player.cmdpause, player.cmdstop, player.cmdback, player.cmdForward, player.cmdeject,
                 player.cmdload, player.cmdextract, player.Slider2, window.Frame4->cmdgo, window.Frame4->cmdcancel,
                 window.Frame4->cmdfilename, window.Frame4->openf2})
            EXPECT_EQ(standard->isHidden(), ownDrawn) << standard->metaObject()->className();
    }
    // Same rule on the converter: two twins against three standard buttons, `cmdopen` having no
    // twin.
    static void ExpectOwnDrawn(const frmconverter& converter, bool ownDrawn) {
        EXPECT_EQ(converter.cmdconvert1->isHidden(), !ownDrawn);
        EXPECT_EQ(converter.cmdsaveto2->isHidden(), !ownDrawn);
        EXPECT_EQ(converter.cmdConvert->isHidden(), ownDrawn);
        EXPECT_EQ(converter.cmdsaveto->isHidden(), ownDrawn);
        EXPECT_EQ(converter.cmdopen->isHidden(), ownDrawn);
    }

    // Temporary folders giving the install folder for the skins and a scratch folder for files the
    // tests write.
    TestSupport::TempDataFolders folders;
    FakeCdEngine engine;
    RecordingMessageBoxes messages;
    // Taken from the application palette when the fixture is built, before any window wears a
    // skin, so it is the colour an unskinned window shows.
    const QColor plainText = QApplication::palette().color(QPalette::WindowText);
};

TEST_F(SkinnedWindows, NewDressesTheMainWindowAndEveryWindowItOpensInTheDefaultSkin) {
    // "new" selects the installed default.skn, worn here at hue 40.
    Write("skin", "new");
    Write("hue1", "40");
    const QString steel = Installed("default.skn");
    const auto window = OpenMain();
    EXPECT_EQ(window->skn->LoadedFile(), steel);
    EXPECT_TRUE(window->skn->Wears(window.get()));
    EXPECT_EQ(TextOf(window.get()), InstalledSkins::TextOf(steel, 40));
    ExpectOwnDrawn(*window, false);

    // Opened after the main window has loaded its skin, so the converter is dressed as it opens.
    frmconverter* converter = OpenConverter(*window);
    ASSERT_NE(converter, nullptr);
    EXPECT_TRUE(window->skn->Wears(converter));
    EXPECT_EQ(TextOf(converter->lbloutputformat), InstalledSkins::TextOf(steel, 40));
    ExpectOwnDrawn(*converter, false);

    frmChoose* chooser = OpenChooser(*window);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(window->skn->Wears(chooser));
    EXPECT_EQ(TextOf(chooser), InstalledSkins::TextOf(steel, 40));
    // The editor is modal, so its checks run inside `OpenEditor`'s callback while it is still
    // open.
    OpenEditor(*chooser, [&](frmTag& editor) {
        EXPECT_TRUE(window->skn->Wears(&editor));
        EXPECT_EQ(TextOf(editor.labsize), InstalledSkins::TextOf(steel, 40));
    });
}

// The CDDB window loads the skin without the hue; the CDDB command applies
// the stored hue once the window shows.
TEST_F(SkinnedWindows, TheCddbCommandDressesItsWindowAndAppliesTheStoredHue) {
    Write("skin", "new");
    Write("hue1", "40");
    // One drive and a one-entry disc, enough for the track list to hold a track the CDDB command
    // can act on.
    FakeCdEngine discEngine({{"D", "Vendor", "Drive"}});
    discEngine.disc = {{0, 300, true}};
    frmMain window(discEngine, messages);
    // Selecting drive 0 loads the disc into the track list before a track is chosen.
    window.TrackList->on_cboDevices_currentIndexChanged(0);
    window.TrackList->SelectTrack(1);
    // Changed after the main window loaded with 40, so a hue of 90 below shows that the CDDB
    // command reads the stored value when it runs.
    Write("hue1", "90");
    window.mnuCDDB->trigger();
    // The CDDB window is a child of the main window, so it is found with `findChild` and not by
    // scanning top-level windows.
    frmcddb* cddb = window.findChild<frmcddb*>();
    ASSERT_NE(cddb, nullptr);
    EXPECT_TRUE(cddb->isVisible());
    EXPECT_TRUE(window.skn->Wears(cddb));
    EXPECT_EQ(window.skn->HueControl().GetHue(), 90);
    EXPECT_EQ(TextOf(cddb), InstalledSkins::TextOf(Installed("default.skn"), 90));
    cddb->close();
}

TEST_F(SkinnedWindows, NoneShowsTheOwnDrawnControlsAndNoWindowGetsASkin) {
    Write("skin", "none");
    Write("hue1", "40");
    const auto window = OpenMain();
    // With "none" nothing is loaded, even though a hue is stored.
    EXPECT_FALSE(window->skn->IsLoaded());
    EXPECT_EQ(TextOf(window.get()), plainText);
    ExpectOwnDrawn(*window, true);

    frmconverter* converter = OpenConverter(*window);
    ASSERT_NE(converter, nullptr);
    EXPECT_FALSE(window->skn->Wears(converter));
    // The converter follows the main window's choice of the own-drawn set.
    ExpectOwnDrawn(*converter, true);
    frmChoose* chooser = OpenChooser(*window);
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(window->skn->Wears(chooser));
    OpenEditor(*chooser, [&](frmTag& editor) { EXPECT_FALSE(window->skn->Wears(&editor)); });
}

// The own-drawn twins run the commands of the buttons they stand for.
TEST_F(SkinnedWindows, TheOwnDrawnTwinsRunTheirCommands) {
    Write("skin", "none");
    const auto window = OpenMain();
    EXPECT_EQ(window->mnuShowExtractor->text(), "&Show Extractor");
    // The extractor twin toggles the extractor as the standard button would, which shows in the
    // menu caption.
    QTest::mouseClick(window->Frame1->cmdextract1, Qt::LeftButton);
    EXPECT_EQ(window->mnuShowExtractor->text(), "&Hide Extractor");
    // The cancel twin on `Frame4` hides the extractor again.
    QTest::mouseClick(window->Frame4->cmdcancel1, Qt::LeftButton);
    EXPECT_EQ(window->mnuShowExtractor->text(), "&Show Extractor");
}

TEST_F(SkinnedWindows, ChangeSkinWearsTheFileInItsOwnColoursOnBothWindowsOfTheTable) {
    Write("skin", "none");
    Write("hue1", "60");
    const auto window = OpenMain();
    frmconverter* converter = OpenConverter(*window);
    ASSERT_NE(converter, nullptr);
    ExpectOwnDrawn(*converter, true);

    const QString ember = Installed("ember.skn");
    // Answers the skin-file dialog with the ember path and records the dialog's title and whether
    // it was a plain dialog.
    SkinFileAnswer chooser(ember);
    window->mnuChangeSkin->trigger();
    ASSERT_TRUE(chooser.answer.seen());
    EXPECT_EQ(chooser.title, "Select a skin file...");
    EXPECT_TRUE(chooser.plainDialog);
    // The full file path is stored, and "hue1" is cleared, so the file is worn in its own colours
    // (hue 0).
    EXPECT_EQ(Read("skin"), ember);
    EXPECT_EQ(Read("hue1"), "");
    // The "frmMain" argument picks the colours the file gives that window.
    EXPECT_EQ(TextOf(window.get()), InstalledSkins::TextOf(ember, 0, "frmMain"));
    ExpectOwnDrawn(*window, false);
    ExpectOwnDrawn(*converter, false);
    // Buttons switch sets at once, but the palette of an already open window is not re-dressed.
    EXPECT_FALSE(window->skn->Wears(converter)) << "an open window keeps its plain look until it is opened again";

    // A window opened now shows the skin in its own colours: "hue1" is empty.
    frmChoose* tagChooser = OpenChooser(*window);
    ASSERT_NE(tagChooser, nullptr);
    // The empty "hue1" is read as hue 0.
    EXPECT_EQ(window->skn->HueControl().GetHue(), 0);
    EXPECT_EQ(TextOf(tagChooser), InstalledSkins::TextOf(ember, 0, "frmChoose"));

    // None takes the skin off and shows the own-drawn set on both windows.
    window->mnuNoSkin->trigger();
    EXPECT_EQ(Read("skin"), "none");
    // Taking the skin off restores the plain palette on the windows that wore it.
    EXPECT_EQ(TextOf(window.get()), plainText);
    EXPECT_EQ(TextOf(tagChooser), plainText);
    ExpectOwnDrawn(*window, true);
    ExpectOwnDrawn(*converter, true);
}

TEST_F(SkinnedWindows, F2TurnsTheSkinToTheFirstHueOfTheUnseededSequenceAndStoresIt) {
    Write("skin", "new");
    Write("hue1", "0");
    const auto window = OpenMain();
    // F2 goes to the active window, so the test makes the main window active and waits for it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const int first = HueSequence().NextHue() % 360;  // this process has drawn none yet

    QTest::keyClick(window.get(), Qt::Key_F2);
    // The new hue is applied to the skin and written back to "hue1" at once.
    EXPECT_EQ(window->skn->HueControl().GetHue(), first);
    EXPECT_EQ(Read("hue1"), QString::number(first));
    EXPECT_EQ(TextOf(window.get()), InstalledSkins::TextOf(Installed("default.skn"), first));

    // The next start wears the stored hue.
    const auto restarted = OpenMain();
    EXPECT_EQ(restarted->skn->HueControl().GetHue(), first);
}

TEST_F(SkinnedWindows, DialogsAndTheAboutBoxStayPlain) {
    Write("skin", "new");
    Write("skin2", "x");
    frmAbout about(engine, messages);
    // The about box creates and shows the main window for a 1024x768 screen; the test reaches that
    // window through `mainWindow`.
    ASSERT_EQ(about.Form_Load(QSize(1024, 768)), frmAbout::StartupResult::MainWindowShown);
    frmMain* window = about.mainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->skn->Wears(window));
    about.show();
    EXPECT_FALSE(window->skn->Wears(&about));
    // The about box keeps the application palette exactly, not merely a similar colour.
    EXPECT_EQ(about.palette(), QApplication::palette());
    about.hide();

    frmconverter* converter = OpenConverter(*window);
    ASSERT_NE(converter, nullptr);
    ASSERT_TRUE(window->skn->Wears(converter));
    // The folder chooser opened from a skinned converter must still use the application palette
    // and not be worn by the skin.
    ModalAnswer folder([&](QWidget* dialog) {
        EXPECT_NE(qobject_cast<FolderChooser*>(dialog), nullptr);
        EXPECT_EQ(dialog->palette(), QApplication::palette());
        EXPECT_FALSE(window->skn->Wears(dialog));
        qobject_cast<QDialog*>(dialog)->reject();
    });
    converter->cmdsaveto->click();
    EXPECT_TRUE(folder.seen());
}

// A skin file that cannot be loaded leaves the window usable, in the skin the
// component held, or plain when it held none.
TEST_F(SkinnedWindows, ABadSkinFileLeavesTheWindowInTheSkinItHad) {
    const QString empty = QDir(folders.scratch()).filePath("empty.skn");
    // Opening for write creates a zero-length file.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString malformed = QDir(folders.scratch()).filePath("malformed.skn");
    QFile file(malformed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Readable sections with a colour value that cannot be parsed.
    file.write("[Skin]\nname = Broken\n[Window]\nbackground = #zzzzzz\n");
    file.close();
    const QString steel = Installed("default.skn");
    // A missing file, an empty one and a malformed one must each fail to load in the same way.
    for (const QString& bad : {QDir(folders.scratch()).filePath("missing.skn"), empty, malformed}) {
        SCOPED_TRACE(bad.toStdString());
        Write("skin", bad);
        {
            // Started with the bad file, the main window gets no skin, keeps plain colours and
            // shows the standard buttons, not the own-drawn set that "none" gives.
            const auto plain = OpenMain();
            EXPECT_FALSE(plain->skn->IsLoaded());
            EXPECT_EQ(TextOf(plain.get()), plainText);
            ExpectOwnDrawn(*plain, false);
            EXPECT_TRUE(plain->Frame1->cmdplay->isEnabled());
        }
        // Deletes the windows closed with the first main window, so `Shown` cannot find a stale
        // converter in the next step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        Write("skin", "new");
        const auto window = OpenMain();
        // The setting turns bad only after the default skin loaded, so the converter opened next
        // shows what the component already held.
        Write("skin", bad);
        frmconverter* converter = OpenConverter(*window);
        ASSERT_NE(converter, nullptr);
        EXPECT_EQ(window->skn->LoadedFile(), steel);
        // Called without a hue, the expected colour is the file's own.
        EXPECT_EQ(TextOf(converter->lbloutputformat), InstalledSkins::TextOf(steel));
        ExpectOwnDrawn(*converter, false);
        EXPECT_TRUE(converter->cmdConvert->isEnabled());
        converter->close();
        // Flushed so the next pass starts with no converter left over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
