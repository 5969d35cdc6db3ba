// The main window's track list on the real engine and generated disc images.
#include "core/files/AppPaths.h"
#include "gui/disc/TrackListPanel.h"
#include "gui/main/frmMain.h"
#include "core/disc/CdioEngine.h"
#include "core/disc/TitleCache.h"
#include "support/DiscTestSupport.h"
#include "support/ImageTestFiles.h"
#include "support/QtPrinters.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// Text of column `col` in every top-level row, top to bottom.
QStringList column(QTreeWidget* list, int col) {
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(col);
    return texts;
}

QStringList titles(frmMain& window) { return column(window.TrackList->lvwTracks, TrackListPanel::TitleColumn); }

// The list must have at least as many rows as `texts`; rows beyond them keep their titles.
void setTitles(frmMain& window, const QStringList& texts) {
    for (int row = 0; row < texts.size(); ++row)
        window.TrackList->lvwTracks->topLevelItem(row)->setText(TrackListPanel::TitleColumn, texts[row]);
}

// One-second tones whose frequency rises 50 Hz a row, starting at 300 Hz: tones(2) gives
// "tone:300:1" and "tone:350:1"; a count of 0 gives an empty list.
QStringList tones(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("tone:%1:1").arg(300 + 50 * i);
    return items;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a missing cache compares like an empty
    // one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TrackListWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folders.ok()); }
    // EXPECT rather than ASSERT, so a failed image is reported and the test goes on to fail at its
    // own checks.
    QString image(const QString& name, const QStringList& items, DiscImageWriter* writer = nullptr) {
        const QString cue = makeImage(folders.userImages(), name, items, writer);
        EXPECT_FALSE(cue.isEmpty());
        return cue;
    }
    // Selects the image drive listed under `name`.
    void selectDrive(frmMain& window, const QString& name) {
        // Drive entries end with "Image " and the file name, so matching the end finds the entry
        // whatever precedes it.
        const int index = window.TrackList->cboDevices->findText(QStringLiteral("Image ") + name, Qt::MatchEndsWith);
        ASSERT_GE(index, 0) << name.toStdString();
        window.TrackList->cboDevices->setCurrentIndex(index);
    }
    TempDataFolders folders;
};

TEST_F(TrackListWindow, ReadsTheDiscIntoRowsWithEveryColumn) {
    image("disc.cue", {"tone:440:3", "silence:2.5", "data:2"});
    CdioEngine engine;
    frmMain window(engine);
    ASSERT_EQ(window.TrackList->cboDevices->count(), 1);
    EXPECT_EQ(window.TrackList->cboDevices->currentIndex(), 0);
    // The only image found becomes the only drive, selected when the window starts.
    EXPECT_TRUE(window.TrackList->cboDevices->currentText().endsWith(": Image disc.cue"));

    QTreeWidget* list = window.TrackList->lvwTracks;
    EXPECT_EQ(titles(window), (QStringList{"Track 1", "Track 2", "Track 3"}));
    EXPECT_EQ(column(list, TrackListPanel::NumberColumn), (QStringList{"01", "02", "03"}));
    // The digits after the dot count CD sectors, 75 to a second: the 2.5-second silence fills 38
    // sectors, so track 3 starts at 0:05.38.
    EXPECT_EQ(column(list, TrackListPanel::StartColumn), (QStringList{"0:00.00", "0:03.00", "0:05.38"}));
    EXPECT_EQ(column(list, TrackListPanel::LengthColumn)[0], "0:03.00");
    EXPECT_EQ(column(list, TrackListPanel::LengthColumn)[1], "0:02.38");
    EXPECT_EQ(column(list, TrackListPanel::TypeColumn), (QStringList{"Audio", "Audio", "Data"}));
    EXPECT_EQ(list->topLevelItem(0)->checkState(TrackListPanel::TitleColumn), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(0)->textAlignment(TrackListPanel::NumberColumn), int(Qt::AlignCenter));
    EXPECT_EQ(list->headerItem()->text(TrackListPanel::TitleColumn), "Track Title - press F4 to rename");
    EXPECT_EQ(window.TrackList->CurrentDiscId, engine.DiscId());
    // No cache exists for this disc, so the default "Track n" titles were used.
    EXPECT_FALSE(window.TrackList->TitleCacheFound);
    EXPECT_EQ(window.TrackList->cboSpeeds->count(), 1);
    EXPECT_EQ(window.TrackList->cboSpeeds->currentText(), "AUTO");
}

// The columns have their design widths at 15 twips a pixel; the title takes
// the rest of the list's width, also when a scroll bar takes some of it.
TEST_F(TrackListWindow, OnlyTheTitleColumnTakesTheSpareWidth) {
    image("ten.cue", tones(10));
    image("twenty.cue", tones(20));
    CdioEngine engine;
    frmMain window(engine);
    window.show();
    QTreeWidget* list = window.TrackList->lvwTracks;
    for (const char* disc : {"ten.cue", "twenty.cue"}) {
        selectDrive(window, disc);
        // Lets the list lay out again after the disc change, before widths are measured.
        QApplication::processEvents();
        // Indexed by column number, so the title must be column 0 and the others follow it; the
        // title's 3400 twips give 226 pixels, the others 55 and 83.
        const int designWidths[] = {3400 / 15, 825 / 15, 1250 / 15, 1250 / 15, 1250 / 15};
        for (int column = TrackListPanel::NumberColumn; column <= TrackListPanel::TypeColumn; ++column)
            EXPECT_EQ(list->columnWidth(column), designWidths[column]) << disc << " column " << column;
        int others = 0;
        for (int column = TrackListPanel::NumberColumn; column <= TrackListPanel::TypeColumn; ++column)
            others += list->columnWidth(column);
        EXPECT_GT(list->columnWidth(TrackListPanel::TitleColumn), designWidths[0]) << disc;
        // The title takes exactly what the other columns leave of the viewport, so no horizontal
        // scrolling is possible.
        EXPECT_EQ(list->columnWidth(TrackListPanel::TitleColumn) + others, list->viewport()->width()) << disc;
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << disc;
    }
    // The twenty-track disc is checked last, so the widths above were also right with the vertical
    // scroll bar taking space.
    EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << "twenty rows need the scroll bar";
}

// Older versions wrote the cache in the Windows code page: its accented
// titles are read, and written back in UTF-8 without losing a character.
TEST_F(TrackListWindow, ACacheInTheWindowsCodePageKeepsItsAccents) {
    image("disc.cue", tones(2));
    CdioEngine engine;
    QString id;
    {
        // A separate engine in its own scope reads the disc's id and writes the cache before the
        // window exists, so the window finds the cache as it starts.
        CdioEngine probe;
        probe.SelectDrive(0);
        id = probe.DiscId();
        QDir().mkpath(TitleCacheFolder());
        QFile f(TitleCacheFile(id));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Bytes in the Windows code page, with CRLF line ends.
        f.write("Caf\xe9\r\nNa\xefve \x96 Live\r\n");
    }
    {
        frmMain window(engine);
        EXPECT_EQ(titles(window), (QStringList{QString::fromUtf8("Caf\xc3\xa9"),
                                              QString::fromUtf8("Na\xc3\xafve \xe2\x80\x93 Live")}));
        // Closing the window writes the titles back to the cache.
        window.close();
    }
    // The file is rewritten in UTF-8, keeping the CRLF line ends.
    EXPECT_EQ(fileBytes(TitleCacheFile(id)), QByteArray("Caf\xc3\xa9\r\nNa\xc3\xafve \xe2\x80\x93 Live\r\n"));
}

TEST_F(TrackListWindow, TitlesSurviveADriveChangeAndARestart) {
    image("a.cue", {"tone:440:1", "tone:550:1"});
    image("b.cue", {"tone:660:1"});
    CdioEngine engine;
    {
        frmMain window(engine);
        selectDrive(window, "a.cue");
        const QString idA = window.TrackList->CurrentDiscId;
        setTitles(window, {"Opening", "Caf\u00e9 Finale"});
        selectDrive(window, "b.cue");
        // Leaving disc a writes its titles to its cache at once, in UTF-8 with CRLF line ends.
        EXPECT_EQ(fileBytes(TitleCacheFile(idA)), QByteArray("Opening\r\nCaf\xc3\xa9 Finale\r\n"));
        // Disc b has no cache, so it shows the default title.
        EXPECT_EQ(titles(window), QStringList{"Track 1"});
        selectDrive(window, "a.cue");
        EXPECT_TRUE(window.TrackList->TitleCacheFound);
        EXPECT_EQ(titles(window), (QStringList{"Opening", QString::fromUtf8("Caf\u00e9 Finale")}));
        setTitles(window, {"Renamed", "Again"});
        window.close();
    }
    // A new window on the same engine reads the titles written when the first one closed.
    frmMain restarted(engine);
    selectDrive(restarted, "a.cue");
    EXPECT_EQ(titles(restarted), (QStringList{"Renamed", "Again"}));
}

TEST_F(TrackListWindow, DataRowSelectedOrEmptyListWritesNoCache) {
    image("mixed.cue", {"tone:440:1", "data:1"});
    image("other.cue", {"tone:440:2"});
    CdioEngine engine;
    frmMain window(engine);
    selectDrive(window, "mixed.cue");
    const QString id = window.TrackList->CurrentDiscId;
    // Row 1 is the data track, the current row when the drive changes.
    window.TrackList->lvwTracks->setCurrentItem(window.TrackList->lvwTracks->topLevelItem(1));
    selectDrive(window, "other.cue");
    // With a data row current, changing drives writes no cache for the disc being left.
    EXPECT_FALSE(QFile::exists(TitleCacheFile(id)));
}

TEST_F(TrackListWindow, CacheFileEdgeCasesNeverLoseARow) {
    DiscImageWriter writer;
    image("disc.cue", {"tone:440:1", "tone:550:1", "tone:660:1"});
    CdioEngine engine;
    // The cases run in order against the same disc, each writing its own cache file before a new
    // window opens.
    const struct {
        QByteArray file;
        QStringList expected;
    } cases[] = {
        {"A\r\n\r\nC\r\n", {"A", "C", "Track 3"}},
        {"Only\r\n", {"Only", "Track 2", "Track 3"}},
        {QByteArray(5000, 'x') + "\r\n\xff\xfe\r\nB\r\nC\r\nD\r\n",
         {QString(5000, 'x'), QString::fromUtf8("\xc3\xbf\xc3\xbe"), "B"}},
    };
    for (const auto& c : cases) {
        {
            CdioEngine probe;
            probe.SelectDrive(0);
            QDir().mkpath(TitleCacheFolder());
            QFile f(TitleCacheFile(probe.DiscId()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        frmMain window(engine);
        EXPECT_EQ(titles(window), c.expected);
        // An empty list writes nothing as the window closes, so the next case's cache is not
        // overwritten.
        window.TrackList->lvwTracks->clear();  // nothing to write back on close
    }
}

TEST_F(TrackListWindow, UnwritableCacheFolderKeepsTheTitlesAndTheWindow) {
    image("a.cue", {"tone:440:1"});
    image("b.cue", {"tone:550:1"});
    QDir().mkpath(AppPaths::userDataDir());
    // A plain file at the cache folder's path means the folder can never be created.
    QFile blocker(TitleCacheFolder());  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CdioEngine engine;
    frmMain window(engine);
    selectDrive(window, "a.cue");
    setTitles(window, {"Keep me"});
    selectDrive(window, "b.cue");
    selectDrive(window, "a.cue");
    // Returning to disc a shows the default title, because the typed title could not be cached.
    EXPECT_EQ(titles(window), QStringList{"Track 1"});  // nothing could be cached
    setTitles(window, {"Still here"});
    // The menu command still works on the list, showing that the window carries on after the
    // failed write.
    window.mnuUpperCase->trigger();
    EXPECT_EQ(titles(window), QStringList{"STILL HERE"});
}

TEST_F(TrackListWindow, PollEmptiesTheListWhenTheImageGoesAndReadsItWhenItComesBack) {
    const QString cue = image("disc.cue", {"tone:440:1", "tone:550:1"});
    CdioEngine engine;
    frmMain window(engine);
    setTitles(window, {"First", "Second"});
    const QString hidden = cue + ".away";
    // Written by hand before the image goes away, so the titles can be read back when it returns.
    window.TrackList->WriteTitleCache();
    ASSERT_TRUE(QFile::rename(cue, hidden));
    // Renaming the cue file makes the image unreadable; the drive poll must empty the list within
    // three seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.TrackList->lvwTracks->topLevelItemCount() == 0; }, 3000));
    EXPECT_EQ(window.StatusPanelText(1), "No Disc Loaded...");
    EXPECT_TRUE(window.TrackList->DiscMissing);

    ASSERT_TRUE(QFile::rename(hidden, cue));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.TrackList->lvwTracks->topLevelItemCount() == 2; }, 3000));
    // The titles come from the cache written above, not the defaults.
    EXPECT_EQ(titles(window), (QStringList{"First", "Second"}));
    EXPECT_FALSE(window.TrackList->DiscMissing);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.StatusPanelText(1) == "Disc Loaded..."; }, 3000));
    EXPECT_TRUE(window.StatusPanelText(2).startsWith("Track: 00"));
    // The poll timer is still running after the disc has gone and come back.
    EXPECT_TRUE(window.TrackList->Timer1->isActive());
}

TEST_F(TrackListWindow, TitleCommandsFromTheMenus) {
    image("disc.cue", {"tone:440:1", "tone:550:1", "data:1"});
    CdioEngine engine;
    frmMain window(engine);
    // Three kinds of title: a hyphenated word with a bracketed one, mixed case, and all lower
    // case.
    setTitles(window, {"rock-n-roll (LIVE)", "hELLO wORLD", "the end"});
    window.mnuCapitalize->trigger();
    // Capitalize lowers every letter and raises the first of each word; a hyphen does not start a
    // new word, and the bracket keeps "live" lower.
    EXPECT_EQ(titles(window), (QStringList{"Rock-n-roll (live)", "Hello World", "The End"}));
    window.mnuPopSentenceCase->trigger();
    // Sentence case raises only the first letter of the title.
    EXPECT_EQ(titles(window), (QStringList{"Rock-n-roll (live)", "Hello world", "The end"}));
    window.mnuUpperCase->trigger();
    EXPECT_EQ(titles(window)[2], "THE END");
    window.mnuLowerCase->trigger();
    EXPECT_EQ(titles(window)[2], "the end");

    window.mnuSelectAll->trigger();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(window.TrackList->lvwTracks->topLevelItem(row)->checkState(0), Qt::Checked);
    // Default Titles also unchecks every row.
    window.mnuDefaultTitles->trigger();
    EXPECT_EQ(titles(window), (QStringList{"Track 1", "Track 2", "Track 3"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(window.TrackList->lvwTracks->topLevelItem(row)->checkState(0), Qt::Unchecked);
    window.mnuSelectAll->trigger();
    window.mnuDeselectAll->trigger();
    EXPECT_EQ(window.TrackList->lvwTracks->topLevelItem(1)->checkState(0), Qt::Unchecked);
}

TEST_F(TrackListWindow, RenameEditsTheSelectedTitleInPlace) {
    image("disc.cue", {"tone:440:1", "tone:550:1"});
    CdioEngine engine;
    frmMain window(engine);
    window.show();
    window.activateWindow();
    // The window must be active for the in-place editor to open and take keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.TrackList->lvwTracks->setCurrentItem(window.TrackList->lvwTracks->topLevelItem(1));
    window.mnuRename->trigger();
    // The editor is a line edit inside the list's viewport, opened on the current row.
    auto* editor = window.TrackList->lvwTracks->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Track 2");
    editor->selectAll();
    QTest::keyClicks(editor, "My Song");
    QTest::keyClick(editor, Qt::Key_Return);
    // Without this the title would still be the old one when read.
    QCoreApplication::processEvents();  // the list commits the edit queued
    EXPECT_EQ(titles(window), (QStringList{"Track 1", "My Song"}));
}

TEST_F(TrackListWindow, RightClickOpensTheContextMenuInOrder) {
    image("disc.cue", {"tone:440:1"});
    CdioEngine engine;
    frmMain window(engine);
    window.show();
    QStringList captions;
    for (QAction* action : window.mnu->actions())
        captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions, (QStringList{"Rename track", "-", "Play", "Forward", "Back", "-", "UPPER CASE",
                                     "lower case", "Capitalize", "Sentence case", "Default Titles"}));
    bool shown = false;
    // Runs once the menu is up: records whether it is visible and closes it, so the test does not
    // wait on the menu.
    QTimer::singleShot(0, [&] {
        shown = window.mnu->isVisible();
        window.mnu->close();
    });
    emit window.TrackList->lvwTracks->customContextMenuRequested(QPoint(10, 10));
    // Gives the timer time to run when the menu does not open its own event loop.
    QTest::qWait(20);
    EXPECT_TRUE(shown);
}

TEST_F(TrackListWindow, AnUnreadableImageFirstInTheListLeavesTheWindowAndTheOtherImagesWorking) {
    // The three-line TOC file that once ended the program at every start,
    // listed first so that the window chooses it as it starts.
    QFile toc(QDir(folders.userImages()).filePath("a-three-lines.toc"));
    ASSERT_TRUE(toc.open(QIODevice::WriteOnly));
    // Three lines that cannot be read as a disc; the name sorts first among the images.
    toc.write("CD_DA\nTRACK\nFILE \"x\" 0\n");
    toc.close();
    QString error;
    // Writes an album image with CD-Text beside it; a failure is reported with the writer's error
    // text.
    ASSERT_FALSE(ImageTest::UserAlbum::write(folders.userImages(), ImageTest::UserAlbum::Layout::Flac, &error).isEmpty())
        << error.toStdString();

    CdioEngine engine;
    frmMain window(engine);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QComboBox* drives = window.TrackList->cboDevices;
    // The unreadable image is listed first and so is chosen as the window starts.
    EXPECT_TRUE(drives->currentText().endsWith(": Image a-three-lines.toc")) << drives->currentText().toStdString();
    EXPECT_EQ(drives->count(), 2);
    // The drive poll goes over the unreadable image, tick after tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.StatusPanelText(1) == "No Disc Loaded..."; }, 3000));
    // Waits for further ticks of the drive poll over the same image.
    QTest::qWait(700);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.TrackList->lvwTracks->topLevelItemCount(), 0);
    // The drive list's tooltip carries the reader's error with the line it failed on.
    EXPECT_EQ(drives->toolTip(), "No readable disc: line 3: unknown track mode \"FILE\"");

    // The album beside it lists with its CD-Text titles, and Default Titles
    // gives them back.
    selectDrive(window, "album.cue");
    // The first two tracks carry CD-Text titles and the third has none, so it shows its default.
    const QStringList cdText{"Ouverture", QString::fromUtf8("Caf\u00e9 Noir"), "Track 3"};
    EXPECT_EQ(titles(window), cdText);
    // Selecting a readable image clears the error tooltip.
    EXPECT_EQ(drives->toolTip(), "");
    setTitles(window, {"One", "Two", "Three"});
    window.mnuDefaultTitles->trigger();
    // Default Titles gives back the CD-Text titles, not "Track 1" to "Track 3".
    EXPECT_EQ(titles(window), cdText);
}

}  // namespace
