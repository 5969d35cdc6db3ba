/*
 * Drives the main window against a fake CD engine and checks what the user sees: the caption and
 * fixed size, the menus with their captions and shortcuts, the exclusive jitter choices, the
 * hidden context menu, the track columns, the player, the four status panels and a fit on an 800
 * by 600 screen. Each test builds its own engine and window. The fixture's temporary data folders
 * give every test fresh settings and data directories, so the title cache folder and the stored
 * save folder can be checked once the window has loaded. Later tests trigger menu items and follow
 * the windows they open, count the engine's stop calls on exit, and check how the poll timer
 * reacts to a failing engine.
 */
#include "support/FakeCdEngine.h"
#include "core/files/AppPaths.h"
#include "support/DiscTestSupport.h"
#include "support/ScopedHome.h"
#include "core/settings/Registry.h"
#include "gui/disc/TrackListPanel.h"
#include "gui/encode/ExtractionPanel.h"
#include "gui/main/frmMain.h"
#include "gui/player/PlayerPanel.h"
#include "gui/convert/frmconverter.h"
#include "gui/tags/frmChoose.h"
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Holds only the temporary data folders, which last for the whole test, so a setting written
// between two windows built in one test is what the second window reads.
class MainWindow : public ::testing::Test {
protected:
    TestSupport::TempDataFolders folders;
};

// Flattens a menu's actions into comparable text, writing each separator as "-" so the expected
// lists also fix where the separators fall; an empty action list gives an empty list.
QStringList captions(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The fixed border is checked as equal minimum and maximum sizes, so no resize is possible,
// together with window flags that drop the maximise button but keep the minimise button.
TEST_F(MainWindow, HasAFixedSingleBorderAndItsCaption) {
    FakeCdEngine engine;
    frmMain window(engine);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sonvale 3.5"));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

// Compares the menu bar and four of its drop-downs caption by caption, including the ampersands
// that mark keyboard accelerators and the trailing spaces of the help entry, so any renaming or
// reordering fails here.
TEST_F(MainWindow, MenuBarHoldsTheMenusInOrder) {
    FakeCdEngine engine;
    frmMain window(engine);
    EXPECT_EQ(captions(window.menuBar()->actions()),
              (QStringList{"&File", "&Edit", "&CDDB", "&Show Extractor", "While Ripping", "File C&onverter",
                           "&Tag Editor", "Sk&in", "&Help"}));
    EXPECT_EQ(captions(window.mnuFile->actions()), QStringList{"Exit"});
    EXPECT_EQ(captions(window.mnuEdit->actions()),
              (QStringList{"Rename track", "Select All Tracks", "Deselect All Tracks", "-", "UPPER CASE",
                           "lower case", "Capitalize", "Sentence case", "Default Titles"}));
    EXPECT_EQ(captions(window.mnuWhileRipping->actions()),
              (QStringList{"Do Not Use Jitter Correction", "Only Use Jitter Correction On Error",
                           "Always Use Jitter Correction"}));
    EXPECT_EQ(captions(window.mnuSkin->actions()),
              (QStringList{"&Random Hue", "-", "None", "&Change Skin", "More &Skins"}));
    EXPECT_EQ(captions(window.mnuHelp->actions()),
              (QStringList{"&Help     ", "Website", "Update", "-", "Contact us", "About"}));
}

TEST_F(MainWindow, MenuItemsCarryTheirShortcuts) {
    FakeCdEngine engine;
    frmMain window(engine);
    // Items that should have no shortcut are listed with an empty QKeySequence, so an unwanted
    // shortcut on them fails too; the action's text goes into the failure message to show which
    // item differs.
    const std::pair<QAction*, QKeySequence> expected[] = {
        {window.mnuExit, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {window.mnuRename, QKeySequence(Qt::Key_F4)},
        {window.mnuSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {window.mnuDeselectAll, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {window.mnuRandomHue, QKeySequence(Qt::Key_F2)},
        {window.mnuhelp2, QKeySequence(Qt::Key_F1)},
        {window.mnuUpperCase, QKeySequence()},
        {window.mnuCDDB, QKeySequence()},
        {window.mnuHelpAbout, QKeySequence()},
    };
    for (const auto& [action, shortcut] : expected)
        EXPECT_EQ(action->shortcut(), shortcut) << action->text().toStdString();
}

// Triggering Always must both check it and clear Never, so the three items act as one exclusive
// choice that starts on Never.
TEST_F(MainWindow, JitterChoicesAreExclusiveAndStartWithout) {
    FakeCdEngine engine;
    frmMain window(engine);
    EXPECT_TRUE(window.mnuJitterNever->isChecked());
    EXPECT_FALSE(window.mnuJitterOnError->isChecked());
    window.mnuJitterAlways->trigger();
    EXPECT_TRUE(window.mnuJitterAlways->isChecked());
    EXPECT_FALSE(window.mnuJitterNever->isChecked());
}

// The track list's popup repeats the rename and case items and adds the player commands; it must
// not be reachable from the menu bar and must not be visible once the window is built.
TEST_F(MainWindow, TheTrackListsContextMenuIsHidden) {
    FakeCdEngine engine;
    frmMain window(engine);
    EXPECT_EQ(captions(window.mnu->actions()),
              (QStringList{"Rename track", "-", "Play", "Forward", "Back", "-", "UPPER CASE", "lower case",
                           "Capitalize", "Sentence case", "Default Titles"}));
    EXPECT_FALSE(window.menuBar()->actions().contains(window.mnu->menuAction()));
    EXPECT_FALSE(window.mnu->isVisible());
}

// Checks the layout by vertical order rather than by exact pixels: top() maps each control's
// origin into window coordinates, so the drive box must lie above the track list and the track
// list above the player frame, while the extraction frame starts hidden.
TEST_F(MainWindow, LayoutShowsTheTrackColumnsThePlayerAndFourStatusPanels) {
    FakeCdEngine engine;
    frmMain window(engine);
    window.show();
    QStringList columns;
    for (int c = 0; c < window.TrackList->lvwTracks->columnCount(); ++c)
        columns << window.TrackList->lvwTracks->headerItem()->text(c);
    EXPECT_EQ(columns, (QStringList{"Track Title - press F4 to rename", "#", "Start", "Length", "Type"}));
    EXPECT_TRUE(window.Frame1->isVisible());
    EXPECT_FALSE(window.Frame4->isVisible());
    // The status bar must hold exactly four labels, one for each panel.
    EXPECT_EQ(window.sbrStatus->findChildren<QLabel*>().size(), 4);
    const auto top = [&](const QWidget* control) { return control->mapTo(&window, QPoint()).y(); };
    EXPECT_LT(top(window.TrackList->cboDevices), top(window.TrackList->lvwTracks));
    EXPECT_LT(top(window.TrackList->lvwTracks), top(window.Frame1));

    // Panels are numbered 1 to 4, and each text written must be read back unchanged from the same
    // panel.
    for (int panel = 1; panel <= 4; ++panel)
        window.SetStatusPanelText(panel, QStringLiteral("text %1").arg(panel));
    for (int panel = 1; panel <= 4; ++panel)
        EXPECT_EQ(window.StatusPanelText(panel), QStringLiteral("text %1").arg(panel));
}

// Where a control lies outside the window: "" when it lies inside.
QString outside(const QWidget& window, const QWidget* control) {
    // The control's rectangle in window coordinates; contains() needs all of it inside, so a
    // control cut off by a single pixel is reported as well.
    const QRect place(control->mapTo(&window, QPoint()), control->size());
    if (window.rect().contains(place))
        return {};
    // The report gives the class, the object name, the place and the window size, so a failure
    // shows which control overflows and by how much, e.g. "QLabel name at 790,10 120x20 in
    // 800x540".
    return QStringLiteral("%1 %2 at %3,%4 %5x%6 in %7x%8")
        .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height())
        .arg(window.width())
        .arg(window.height());
}

// The window fits the smallest screen the start-up lets through, 800 by 600
// (with room for a title bar and a panel), with either panel shown; every
// control and every menu lies inside it.
TEST_F(MainWindow, FitsAn800By600ScreenWithEitherPanel) {
    // A long model name on the only fake drive lengthens the drive box's entry, so the fit is also
    // checked with a wide item in that box.
    FakeCdEngine engine({{"0", "HL-DT-ST", "DVDRAM GH24NSD1 with a rather long model name"}});
    frmMain window(engine);
    window.show();
    // At the foot of the screen the window, as it grows, stays on it.
    const QRect area = window.screen()->availableGeometry();
    // bottom() is inclusive, so bottom() + 1 minus the frame height puts the frame's last row on
    // the area's last row; for example, an area bottom of 599 and a frame 540 high give a top of
    // 60.
    window.move(area.left(), area.bottom() + 1 - window.frameGeometry().height());
    // The first pass checks the window as it opens; the second triggers the extractor and repeats
    // every check with that panel shown.
    for (bool extractor : {false, true}) {
        if (extractor)
            window.mnuShowExtractor->trigger();
        // Lets the show and any resize or layout change from the trigger take effect before the
        // geometry is read.
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(window.frameGeometry())) << "extractor " << extractor;
        EXPECT_LE(window.frameGeometry().width(), 800) << "extractor " << extractor;
        // frameGeometry includes the title bar, so 540 of the 600 pixels cover the whole window
        // and leave 60 for a desktop panel.
        EXPECT_LE(window.frameGeometry().height(), 540) << "extractor " << extractor;
        // Only visible child widgets are tested; top-level widgets such as popups are skipped
        // because they are not placed inside the window.
        for (const QWidget* control : window.findChildren<QWidget*>()) {
            if (control->isVisible() && !control->isWindow()) {
                EXPECT_EQ(outside(window, control), QString()) << "extractor " << extractor;
            }
        }
        // Each menu title must have a non-empty rectangle ending inside the bar, so no title is
        // squeezed out of the visible row.
        for (QAction* menu : window.menuBar()->actions()) {
            const QRect place = window.menuBar()->actionGeometry(menu);
            EXPECT_FALSE(place.isEmpty()) << menu->text().toStdString();
            EXPECT_LE(place.right(), window.menuBar()->width()) << menu->text().toStdString();
        }
    }
}

// Each entry is the drive's id, a colon and a space, then the vendor and model joined by a space,
// in the engine's order; the first entry is selected at start-up.
TEST_F(MainWindow, TheDriveListNamesEveryDriveAndSelectsTheFirst) {
    FakeCdEngine engine({{"0", "HL-DT-ST", "DVDRAM GH24NSD1"}, {"1", "Image", "demo.cue"}});
    frmMain window(engine);
    ASSERT_EQ(window.TrackList->cboDevices->count(), 2);
    EXPECT_EQ(window.TrackList->cboDevices->itemText(0), QStringLiteral("0: HL-DT-ST DVDRAM GH24NSD1"));
    EXPECT_EQ(window.TrackList->cboDevices->itemText(1), QStringLiteral("1: Image demo.cue"));
    EXPECT_EQ(window.TrackList->cboDevices->currentIndex(), 0);
}

// Covers two ways of having nothing to list, an engine with no drives and one set to fail; either
// way the box stays empty with no current index (-1) and the window still shows.
TEST_F(MainWindow, WithoutADriveOrEngineTheListStaysEmptyAndTheWindowOpens) {
    FakeCdEngine noDrives;
    FakeCdEngine failing;
    failing.failing = true;
    for (FakeCdEngine* engine : {&noDrives, &failing}) {
        frmMain window(*engine);
        window.show();
        EXPECT_EQ(window.TrackList->cboDevices->count(), 0);
        EXPECT_EQ(window.TrackList->cboDevices->currentIndex(), -1);
        EXPECT_TRUE(window.isVisible());
    }
}

// Building the window is enough: afterwards the CDDB folder under the user data directory must
// exist.
TEST_F(MainWindow, LoadMakesTheTitleCacheFolder) {
    FakeCdEngine engine;
    frmMain window(engine);
    EXPECT_TRUE(QFileInfo(QDir(AppPaths::userDataDir()).filePath("CDDB")).isDir());
}

// Builds two windows in turn: the first has nothing stored and shows the default, and the second,
// built after a Save value is written, shows that value.
TEST_F(MainWindow, LoadPutsTheSaveFolderIntoItsBox) {
    FakeCdEngine engine;
    {
        // No stored folder: the user's music folder, where an empty box rips to.
        const TestSupport::ScopedHome home(folders.scratch());
        frmMain window(engine);
        EXPECT_EQ(window.Frame4->txtFilename->text(), folders.scratch() + "/Music/");
    }
    // Writes the Save value under the program key, so the next window must show it in place of the
    // default.
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "Save", "/home/me/Music/");
    frmMain window(engine);
    EXPECT_EQ(window.Frame4->txtFilename->text(), QStringLiteral("/home/me/Music/"));
    // The path is only shown: the box must not accept typing.
    EXPECT_TRUE(window.Frame4->txtFilename->isReadOnly());
}

// One row of the close table: the text put in status panel 1 before exit, and how many stop calls
// the engine must then have received.
struct CloseCase {
    QString panel1;
    int stops;
};

class ClosingMainWindow : public MainWindow, public ::testing::WithParamInterface<CloseCase> {};

// Exit stops the engine only when panel 1 reads exactly "Playing..."; "Playing" without the dots,
// "Paused" and an empty panel give no stop, so the whole text is matched, not a prefix.
TEST_P(ClosingMainWindow, StopsTheDiscOnlyWhilePlaying) {
    FakeCdEngine engine;
    frmMain window(engine);
    window.show();
    window.SetStatusPanelText(1, GetParam().panel1);
    window.mnuExit->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(engine.stopCalls, GetParam().stops);
}

INSTANTIATE_TEST_SUITE_P(Table, ClosingMainWindow,
                         ::testing::Values(CloseCase{"Playing...", 1}, CloseCase{"Paused", 0},
                                           CloseCase{"Playing", 0}, CloseCase{"", 0}));

}  // namespace

// Searches all top-level widgets for a visible chooser because it opens as a separate window;
// closing it must bring the main window back from minimised.
TEST_F(MainWindow, TagEditorMenuOpensTheChooserAndMinimisesTheWindow) {
    FakeCdEngine engine;
    frmMain window(engine);
    window.show();
    window.mnuTagEditor->trigger();
    frmChoose* chooser = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmChoose*>(w); c && c->isVisible())
            chooser = c;
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(window.isMinimized());
    chooser->close();
    EXPECT_FALSE(window.isMinimized());
}

// Triggers the converter twice, yet only one visible converter may exist, so a second trigger
// while one is open must not add another.
TEST_F(MainWindow, FileConverterMenuOpensTheConverterOnceAndMinimisesTheWindow) {
    FakeCdEngine engine;
    frmMain window(engine);
    window.show();
    const auto openConverters = [] {
        QList<frmconverter*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<frmconverter*>(w); c && c->isVisible())
                open << c;
        return open;
    };
    window.mnuConverter->trigger();
    window.mnuConverter->trigger();
    const QList<frmconverter*> converters = openConverters();
    ASSERT_EQ(converters.size(), 1);
    EXPECT_EQ(converters[0]->windowTitle(), "File Converter");
    EXPECT_TRUE(window.isMinimized());
    converters[0]->close();
    EXPECT_FALSE(window.isMinimized());
}

// Failure is switched on only after the window is built, so start-up succeeds and then every poll
// tick meets the failing engine.
TEST_F(MainWindow, EngineFailureInThePollNeverStopsIt) {
    FakeCdEngine engine;
    frmMain window(engine);
    engine.failing = true;
    window.SetStatusPanelText(3, "old");
    // After the wait the poll timer must still be active, panel 2 must show track 00 padded with
    // spaces, and the "old" text in panel 3 must give way to a bare "Time: ".
    QTest::qWait(700);  // two ticks of the poll
    EXPECT_TRUE(window.TrackList->Timer1->isActive());
    EXPECT_EQ(window.StatusPanelText(2), "Track: 00          ");
    EXPECT_EQ(window.StatusPanelText(3), "Time: ");
}
