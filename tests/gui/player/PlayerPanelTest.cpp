// The player panel on the real engine: a generated disc image played on the
// sound output (the test sound server's null sink, or the silent output).
#include "core/settings/Registry.h"
#include "gui/controls/ButtonEx.h"
#include "gui/disc/TrackListPanel.h"
#include "gui/encode/ExtractionPanel.h"
#include "gui/main/frmMain.h"
#include "gui/player/PlayerPanel.h"
#include "core/disc/CdioEngine.h"
#include "core/disc/TitleCache.h"
#include "core/player/VolumeControl.h"
#include "support/SoundServer.h"
#include "support/DiscTestSupport.h"
#include "support/FakeCdEngine.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// Writes a generated disc image and builds a main window on the real CdioEngine; open() writes the
// image before it creates the window, so the window starts with that disc present, and tests must
// call it before touching the window.
class PlayerWindow : public ::testing::Test {
protected:
    // Every test needs the temporary folders; a failed setup ends the test before any image is
    // written.
    void SetUp() override { ASSERT_TRUE(folders.ok()); }
    void open(const QStringList& items) {
        // The writer keeps the track starts that start() reports; an empty path means the image
        // could not be written.
        cue = makeImage(folders.userImages(), "disc.cue", items, &writer);
        ASSERT_FALSE(cue.isEmpty());
        window = std::make_unique<frmMain>(engine);
    }
    void selectRow(int track) {
        // Track numbers count from 1; 0 clears the current item so that no row is selected.
        window->TrackList->lvwTracks->setCurrentItem(track ? window->TrackList->lvwTracks->topLevelItem(track - 1) : nullptr);
    }
    // Reads the window's own idea of the selected track, which is the track the player commands
    // act on.
    int selectedRow() const { return window->TrackList->SelectedTrack(); }
    // Processes events while it waits, so timers and engine updates keep running until the
    // condition holds or the time runs out.
    bool waitFor(const std::function<bool()>& condition, int ms = 5000) { return QTest::qWaitFor(condition, ms); }
    // Start of a track on the generated image, in the same units as the slider and PlayPosition().
    long start(int track) { return writer.trackStart(track); }

    TempDataFolders folders;
    DiscImageWriter writer;
    // Declared before the window, so it is built before the window that uses it and destroyed
    // after it.
    CdioEngine engine;
    std::unique_ptr<frmMain> window;
    QString cue;
};

// The slider's range covers only the selected track, from its start to the next track's start;
// positions and status are waited for, not timed, because playback moves on its own after the
// click.
TEST_F(PlayerWindow, PlayStartsAtTheSelectedTrackAndPositionsAdvance) {
    open({"tone:440:2", "tone:550:4", "tone:660:2"});
    selectRow(2);
    window->Frame1->cmdplay->click();
    EXPECT_EQ(window->Frame1->Slider1->minimum(), start(2));
    EXPECT_EQ(window->Frame1->Slider1->maximum(), start(3));
    EXPECT_TRUE(window->Frame1->Timer2->isActive());
    EXPECT_EQ(engine.DriveState(), DriveStatus::Playing);
    // Being 20 units past the start shows the position moves; it must also stay below track 3's
    // start, so playback has not run on past the track.
    ASSERT_TRUE(waitFor([&] { return engine.PlayPosition() > start(2) + 20; }));
    EXPECT_LT(engine.PlayPosition(), start(3));
    EXPECT_EQ(engine.PlayingTrack(), 2);
    // Panel 2 pads the two-digit track number with spaces, and panel 3 begins with a time counted
    // from zero.
    ASSERT_TRUE(waitFor([&] { return window->StatusPanelText(1) == "Playing..."; }));
    EXPECT_EQ(window->StatusPanelText(2), "Track: 02          ");
    EXPECT_TRUE(window->StatusPanelText(3).startsWith("Time: 0:0"));
    EXPECT_GE(window->Frame1->Slider1->value(), start(2));
}

// Pause must freeze the position: two readings taken 400 ms apart must be equal.
TEST_F(PlayerWindow, PauseHoldsResumeContinuesStopEnds) {
    open({"tone:440:6"});
    window->Frame1->cmdplay->click();
    ASSERT_TRUE(waitFor([&] { return engine.PlayPosition() > 15; }));
    window->Frame1->cmdpause->click();
    EXPECT_EQ(engine.DriveState(), DriveStatus::Paused);
    EXPECT_FALSE(window->Frame1->Timer2->isActive());
    QTest::qWait(400);
    const long held = engine.PlayPosition();
    QTest::qWait(400);
    EXPECT_EQ(engine.PlayPosition(), held);
    ASSERT_TRUE(waitFor([&] { return window->StatusPanelText(1) == "Paused..."; }));

    QTest::mouseClick(window->Frame1->cmdpause1, Qt::LeftButton);  // the twin runs the same command
    EXPECT_EQ(engine.DriveState(), DriveStatus::Playing);
    EXPECT_TRUE(window->Frame1->Timer2->isActive());
    // Resume must carry the position at least 10 units past the held value.
    ASSERT_TRUE(waitFor([&] { return engine.PlayPosition() > held + 10; }));

    window->Frame1->cmdstop->click();
    // Stop leaves the disc idle and halts the position timer.
    EXPECT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    EXPECT_FALSE(window->Frame1->Timer2->isActive());
}

// Back on the first row and Next on the last row do nothing: nothing plays and the selection
// stays. With no row selected, Next goes to row 1 and plays it; after that Next and Back step one
// row at a time and move the slider's range with them.
TEST_F(PlayerWindow, BackAndNextStayWithinTheList) {
    open({"tone:440:3", "tone:550:3", "tone:660:3"});
    selectRow(1);
    window->Frame1->cmdback->click();
    EXPECT_NE(engine.DriveState(), DriveStatus::Playing);
    EXPECT_EQ(selectedRow(), 1);
    selectRow(3);
    window->Frame1->cmdForward->click();
    EXPECT_NE(engine.DriveState(), DriveStatus::Playing);
    EXPECT_EQ(selectedRow(), 3);
    selectRow(0);
    window->Frame1->cmdForward->click();
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(engine.DriveState(), DriveStatus::Playing);
    EXPECT_EQ(window->Frame1->Slider1->minimum(), start(1));
    window->Frame1->cmdForward->click();
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(window->Frame1->Slider1->minimum(), start(2));
    window->Frame1->cmdback->click();
    EXPECT_EQ(selectedRow(), 1);
}

// Track 1 is short, so within six seconds the end margin must select row 2, reset the slider to
// track 2's start and have the engine playing track 2.
TEST_F(PlayerWindow, EndMarginStartsTheNextTrack) {
    open({"tone:440:1", "tone:550:3"});
    selectRow(1);
    window->Frame1->cmdplay->click();
    ASSERT_TRUE(waitFor([&] { return selectedRow() == 2; }, 6000));
    EXPECT_EQ(window->Frame1->Slider1->minimum(), start(2));
    ASSERT_TRUE(waitFor([&] { return engine.PlayingTrack() == 2; }));
}

// The end of the disc, five times in a row on one window: playback stops
// within a second of the last track's end, the status says so, and the row
// the user then plays is the one played (no stale end-of-track advance).
TEST_F(PlayerWindow, EndOfTheDiscStopsAndTheNextChosenRowPlays) {
    open({"tone:440:1", "tone:550:1", "tone:660:2"});
    window->show();
    QTreeWidget* list = window->TrackList->lvwTracks;
    const auto rowCentre = [&](int track) { return list->visualItemRect(list->topLevelItem(track - 1)).center(); };
    // discEnd is track 3's start plus its length, the first position past the disc; 75 units
    // before it is one second, at 75 per second.
    const long discEnd = start(3) + engine.TrackLength(3);
    // Runs the same end-of-disc path five times on one window, so state left over from one round
    // would show up in the next.
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        selectRow(3);
        window->Frame1->cmdplay->click();
        // A new sound stream may take a while to start: wait for the last second.
        ASSERT_TRUE(waitFor([&] { return engine.PlayPosition() >= discEnd - 75; }, 8000));
        // Timed from the start of the last second, the idle state and the new status must both
        // arrive within two seconds.
        QElapsedTimer lastSecond;
        lastSecond.start();
        ASSERT_TRUE(waitFor([&] { return engine.DriveState() == DriveStatus::DiscIdle; }, 2000));
        ASSERT_TRUE(waitFor([&] { return window->StatusPanelText(1) == "Disc Loaded..."; }, 2000));
        EXPECT_LT(lastSecond.elapsed(), 2000);

        // A single click only selects row 2; 300 ms later the disc must still be idle, so a change
        // of selection alone must not start playback.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(2));
        QTest::qWait(300);
        EXPECT_EQ(selectedRow(), 2);
        EXPECT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
        // The double-click must start playback at once; 300 ms later the engine must be playing
        // track 2 with row 2 still selected, not a row moved on by an old advance.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(2));
        ASSERT_EQ(engine.DriveState(), DriveStatus::Playing);
        QTest::qWait(300);
        EXPECT_EQ(engine.PlayingTrack(), 2);
        EXPECT_EQ(selectedRow(), 2);
        // Stops so that the next round starts by selecting row 3 from an idle disc.
        window->Frame1->cmdstop->click();
    }
}

// With nothing playing, setting the slider snaps it back to its minimum and starts nothing; while
// playing, a new value seeks, so the position must reach 400 but stay below 500; while paused, the
// slider snaps back again and the engine stays paused.
TEST_F(PlayerWindow, SliderSeeksOnlyWhilePlaying) {
    open({"tone:440:8"});
    window->Frame1->Slider1->setValue(300);  // nothing plays: back to the start
    EXPECT_EQ(window->Frame1->Slider1->value(), window->Frame1->Slider1->minimum());
    EXPECT_NE(engine.DriveState(), DriveStatus::Playing);

    window->Frame1->cmdplay->click();
    ASSERT_TRUE(waitFor([&] { return window->StatusPanelText(1) == "Playing..."; }));
    window->Frame1->Slider1->setValue(400);
    ASSERT_TRUE(waitFor([&] { return engine.PlayPosition() >= 400; }));
    EXPECT_LT(engine.PlayPosition(), 500);

    window->Frame1->cmdpause->click();
    ASSERT_TRUE(waitFor([&] { return window->StatusPanelText(1) == "Paused..."; }));
    window->Frame1->Slider1->setValue(100);
    EXPECT_EQ(window->Frame1->Slider1->value(), window->Frame1->Slider1->minimum());
    EXPECT_EQ(engine.DriveState(), DriveStatus::Paused);
}

// Eject saves the current titles under the disc id before the disc goes: the edited first title
// and the default second one, each line ending in CR LF. The poll then empties the list, and
// closing the tray brings back two rows, the first with its title taken from the cache.
TEST_F(PlayerWindow, EjectWritesTheTitleCacheAndThePollEmptiesTheList) {
    open({"tone:440:2", "tone:550:2"});
    window->TrackList->lvwTracks->topLevelItem(0)->setText(0, "Kept");
    const QString id = engine.DiscId();
    window->Frame1->cmdeject->click();
    QFile cache(TitleCacheFile(id));
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_EQ(cache.readAll(), QByteArray("Kept\r\nTrack 2\r\n"));
    ASSERT_TRUE(waitFor([&] { return window->TrackList->lvwTracks->topLevelItemCount() == 0; }));
    window->Frame1->cmdload->click();
    ASSERT_TRUE(waitFor([&] { return window->TrackList->lvwTracks->topLevelItemCount() == 2; }));
    EXPECT_EQ(window->TrackList->lvwTracks->topLevelItem(0)->text(0), "Kept");
}

// Removing both the cue sheet and its data file during playback must be noticed with no user
// action: panel 1 reports no disc, playback stops and the list empties.
TEST_F(PlayerWindow, VanishedImageStopsPlaybackAndTheStatusSaysSo) {
    open({"tone:440:20"});
    window->Frame1->cmdplay->click();
    ASSERT_TRUE(waitFor([&] { return engine.PlayPosition() > 10; }));
    ASSERT_TRUE(QFile::remove(cue));
    ASSERT_TRUE(QFile::remove(QString(cue).replace(".cue", ".bin")));
    ASSERT_TRUE(waitFor([&] { return window->StatusPanelText(1) == "No Disc Loaded..."; }));
    EXPECT_NE(engine.DriveState(), DriveStatus::Playing);
    EXPECT_EQ(window->TrackList->lvwTracks->topLevelItemCount(), 0);
}

// While panel 3 reads "Ripping...", play is refused and the extractor stays shown. Once it reads
// "DONE!", play works, starts the stopped poll timer again, hides the extractor and resets the
// menu item's caption to "&Show Extractor".
TEST_F(PlayerWindow, PlayIsRefusedWhileRippingAndHidesTheExtractor) {
    open({"tone:440:3"});
    window->mnuShowExtractor->trigger();
    window->SetStatusPanelText(3, "Ripping...");
    window->Frame1->cmdplay->click();
    EXPECT_NE(engine.DriveState(), DriveStatus::Playing);
    EXPECT_TRUE(window->Frame4->isVisibleTo(window.get()));
    window->SetStatusPanelText(3, "DONE!");
    window->TrackList->Timer1->stop();
    window->Frame1->cmdplay->click();
    EXPECT_EQ(engine.DriveState(), DriveStatus::Playing);
    EXPECT_TRUE(window->TrackList->Timer1->isActive());
    EXPECT_FALSE(window->Frame4->isVisibleTo(window.get()));
    EXPECT_EQ(window->mnuShowExtractor->text(), "&Show Extractor");
}

// Emitting itemDoubleClicked directly skips the mouse and checks only the handler, which plays row
// 2; the popup's Back and Forward items move the selection, and its Play item plays the selected
// row.
TEST_F(PlayerWindow, DoubleClickAndContextMenuPlay) {
    open({"tone:440:3", "tone:550:3"});
    emit window->TrackList->lvwTracks->itemDoubleClicked(window->TrackList->lvwTracks->topLevelItem(1), 0);
    EXPECT_EQ(window->Frame1->Slider1->minimum(), start(2));
    EXPECT_EQ(engine.DriveState(), DriveStatus::Playing);
    window->mnuPopBack->trigger();
    EXPECT_EQ(selectedRow(), 1);
    window->mnuPopForward->trigger();
    EXPECT_EQ(selectedRow(), 2);
    window->mnuPopPlay->trigger();
    EXPECT_EQ(engine.PlayingTrack(), 2);
}

// Exactly one of cmdplay and cmdplay1 may be visible. Of the Option1 buttons, 0 and 4 show and 2
// is hidden, with 0 checked at start.
TEST_F(PlayerWindow, ButtonsCarryTheirTooltipsAndOneSetShows) {
    open({"tone:440:1"});
    window->show();
    EXPECT_EQ(window->Frame1->cmdForward->toolTip(), "Next");
    EXPECT_EQ(window->Frame1->cmdforward1->toolTip(), "Skip");
    EXPECT_EQ(window->Frame1->cmdeject->toolTip(), "Eject CD");
    EXPECT_EQ(window->Frame1->cmdload->toolTip(), "Close CD Tray");
    EXPECT_FALSE(window->Frame1->cmdplay->text().isEmpty());
    EXPECT_NE(window->Frame1->cmdplay->isVisible(), window->Frame1->cmdplay1->isVisible());
    EXPECT_TRUE(window->Frame1->Option1[0]->isVisible());
    EXPECT_TRUE(window->Frame1->Option1[4]->isVisible());
    EXPECT_FALSE(window->Frame1->Option1[2]->isVisible());
    EXPECT_TRUE(window->Frame1->Option1[0]->isChecked());
}

// ---- The position slider and the selected row, on a fake engine that
// records what it is asked to play ----

class PlayerOnFakeEngine : public ::testing::Test {
protected:
    // Positions are in frames at 75 per second: track 1 starts at 150 and runs 4500 frames (60
    // seconds), then track 2 runs 3000 frames (40 seconds), so kTrack2 is 4650 and kEnd is 7650.
    static constexpr long kTrack1 = 150, kTrack2 = 150 + 4500, kEnd = kTrack2 + 3000;
    void SetUp() override {
        // Each entry is a start and a length worked out from the constants, so the tracks meet
        // with no gap; the window is built afterwards, so it reads both tracks at start-up.
        engine.disc = {{kTrack1, kTrack2 - kTrack1}, {kTrack2, kEnd - kTrack2}};
        window = std::make_unique<frmMain>(engine);
        window->show();
        slider = window->Frame1->Slider1;
    }
    // Plays track 1 and lets the slider follow the engine to `position`.
    void playAt(long position) {
        // The fake reports this position as soon as play is pressed, so the slider should settle
        // on it.
        engine.position = position;
        window->TrackList->SelectTrack(1);
        window->Frame1->cmdplay->click();
        // Waits for both the status and the slider value, so callers start from a known position.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->StatusPanelText(1) == "Playing..." && slider->value() == position; }));
    }
    QPoint handleCentre() const {
        QStyleOptionSlider option;
        (slider->*(&SliderStyle::initStyleOption))(&option);
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    }
    void sendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        // Sent straight to the slider, so a press, a move and a release can each be issued alone
        // with the held buttons stated exactly; the button that changed is always given as left.
        QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    }
    // Reaches QSlider's protected style option.
    struct SliderStyle : QSlider {
        using QSlider::initStyleOption;
    };

    TestSupport::TempDataFolders folders;
    // One image drive gives the window a device to select; SetUp fills in the disc layout before
    // the window is built.
    FakeCdEngine engine{{{"0", "Image", "disc.cue"}}};
    std::unique_ptr<frmMain> window;
    QSlider* slider = nullptr;
};

using Range = FakeCdEngine::Range;

// A drag that rests before it is let go: the slider stays where the user
// holds it, and letting go seeks once, from there to the end of the track.
TEST_F(PlayerOnFakeEngine, DragThatRestsSeeksOnceWhereItIsLetGo) {
    // Playback sits at 300. Pressing on the handle and moving a third of the slider's width to the
    // right holds the slider past 1000; while it is held, the engine moving on to 310 must neither
    // pull the slider back nor seek. Letting go seeks once, from the held value to track 2's
    // start, the end of track 1.
    playAt(300);
    const QPoint grip = handleCentre();
    sendMouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    ASSERT_TRUE(slider->isSliderDown());
    const QPoint drop = grip + QPoint(slider->width() / 3, 0);
    sendMouse(QEvent::MouseMove, drop, Qt::LeftButton);
    const int held = slider->sliderPosition();
    ASSERT_GT(held, 1000);
    engine.position = 310;  // playback goes on meanwhile
    QTest::qWait(400);
    EXPECT_EQ(slider->sliderPosition(), held);
    EXPECT_TRUE(engine.playedRanges.isEmpty());
    sendMouse(QEvent::MouseButtonRelease, drop, Qt::NoButton);
    EXPECT_EQ(engine.playedRanges, (QList<Range>{{held, kTrack2}}));
}

// A click on the groove moves five seconds, and seeks there.
TEST_F(PlayerOnFakeEngine, ClickOnTheGrooveMovesFiveSeconds) {
    // A click near the right end of the groove moves forward by one step: 300 + 5 × 75 = 675, and
    // the seek runs from 675 to track 2's start.
    playAt(300);
    const QPoint right(slider->width() - 3, slider->height() / 2);
    QTest::mouseClick(slider, Qt::LeftButton, {}, right);
    EXPECT_EQ(engine.playedRanges, (QList<Range>{{300 + 5 * 75, kTrack2}}));
}

// Play takes the selected row; a row unselected with Ctrl+click keeps the
// focus but is not played: with no selected row the track number is 0.
TEST_F(PlayerOnFakeEngine, PlayTakesTheSelectedRowNotTheFocusedOne) {
    // Row 2 is clicked and played; a Ctrl+click then deselects it but leaves it current, so the
    // second play must send track 0 and the recorded tracks read 2, then 0.
    QTreeWidget* list = window->TrackList->lvwTracks;
    const QPoint row2 = list->visualItemRect(list->topLevelItem(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2);
    window->Frame1->cmdplay->click();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row2);
    ASSERT_EQ(list->currentItem(), list->topLevelItem(1));
    ASSERT_TRUE(list->selectedItems().isEmpty());
    window->Frame1->cmdplay->click();
    EXPECT_EQ(engine.playedTracks, (QList<int>{2, 0}));
}

// ---- Mixer, against the test sound server ----

class MixerPanel : public PlayerWindow {
protected:
    // Skips the test when the sound server offers no Master line, then sets Master to 60% and
    // unmuted so every test starts from the same level.
    void SetUp() override {
        PlayerWindow::SetUp();
        REQUIRE_MASTER_LINE_OR_SKIP();
        amixer({"-q", "sset", "Master", "60%", "unmute"});
    }
};

// Slider2 and Slider21 both set the Master level, the caption follows Slider2, and Check1 switches
// mute; each effect is read back from amixer's output.
TEST_F(MixerPanel, PanelControlsSetTheMixer) {
    open({"tone:440:1"});
    EXPECT_EQ(window->Frame1->Slider2->value(), 60);
    EXPECT_EQ(window->Frame1->Slider2Caption->text(), "60%");
    window->Frame1->Slider2->setValue(100);
    EXPECT_EQ(window->Frame1->Slider2Caption->text(), "100%");
    EXPECT_TRUE(amixer({"get", "Master"}).contains("[100%]"));
    window->Frame1->Slider21->setValue(25);
    EXPECT_TRUE(amixer({"get", "Master"}).contains("[25%]"));
    window->Frame1->Check1->click();
    EXPECT_TRUE(amixer({"get", "Master"}).contains("[off]"));
    window->Frame1->Check1->click();
    EXPECT_TRUE(amixer({"get", "Master"}).contains("[on]"));
}

// Changes made with amixer outside the program must reach the panel within the wait's time limit.
TEST_F(MixerPanel, ChangesFromOutsideReachTheSliderAndTheMuteBox) {
    open({"tone:440:1"});
    amixer({"-q", "sset", "Master", "35%", "mute"});
    ASSERT_TRUE(waitFor([&] { return window->Frame1->Slider2->value() == 35 && window->Frame1->Check1->isChecked(); }));
    EXPECT_EQ(window->Frame1->Slider2Caption->text(), "35%");
    amixer({"-q", "sset", "Master", "unmute"});
    ASSERT_TRUE(waitFor([&] { return !window->Frame1->Check1->isChecked(); }));
}

// "CD" governs what this program plays: the level recorded from the null
// sink's monitor follows the slider and the mute box, "Master" stays as it
// was, and a change of the program's stream made outside reaches the panel.
TEST_F(MixerPanel, CdLineGovernsWhatThisProgramPlays) {
    open({"tone:440:20"});
    PlayerPanel& panel = *window->Frame1;
    // Switches the panel to the program's own playback line and sets the level before playing.
    ASSERT_TRUE(panel.Option1[VolumeControl::OwnPlaybackLine]->isEnabled());
    panel.Option1[VolumeControl::OwnPlaybackLine]->click();
    panel.Slider2->setValue(100);
    panel.cmdplay->click();
    // Waits until playback is 40 units in and the server has exactly one stream from this program,
    // so the level is measured from that stream.
    ASSERT_TRUE(waitFor([&] { return engine.PlayPosition() > start(1) + 40 && ownSinkInputs().size() == 1; }));

    // Levels are compared with this first reading at full volume: at 20% the level must fall below
    // a tenth of it, and when muted below a thousandth.
    const double full = recordedLevel(500);
    ASSERT_GT(full, 0.05);
    panel.Slider2->setValue(20);
    EXPECT_LT(recordedLevel(500), full * 0.1);
    panel.Check1->click();
    EXPECT_LT(recordedLevel(500), full * 0.001);
    // Master must stay at the fixture's 60% and unmuted.
    const QString master = amixer({"get", "Master"});
    EXPECT_TRUE(master.contains("[60%]") && master.contains("[on]")) << master.toStdString();

    // Changes the program's stream directly with pactl; the slider and the mute box, which was
    // checked above, must follow.
    const QString stream = QString::number(ownSinkInputs().front().index);
    ASSERT_TRUE(pactl({"set-sink-input-volume", stream, "35%"}));
    ASSERT_TRUE(waitFor([&] { return panel.Slider2->value() == 35; }));
    EXPECT_EQ(panel.Slider2Caption->text(), "35%");
    ASSERT_TRUE(pactl({"set-sink-input-mute", stream, "0"}));
    ASSERT_TRUE(waitFor([&] { return !panel.Check1->isChecked(); }));
    panel.cmdstop->click();
}

}  // namespace

namespace {

// With no sound server to reach, playback goes to the silent output at the
// pace of real time, the mixer controls do nothing and its lines are
// disabled. It runs in a process
// of its own: the sound library keeps what it learnt about the server.
TEST_F(PlayerWindow, WithoutASoundServerThePanelStillWorks) {
    // Threadsafe death tests run the test binary again to execute the block, so the environment
    // change and the sound library's state stay in the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block reports through its exit code: 0 only when the mixer line is missing and both line
    // choices are disabled, the volume still reads 0 after the slider and mute changes, and
    // playback starts and passes 30 units.
    EXPECT_EXIT(
        {
            qputenv("PULSE_SERVER", "unix:/nonexistent/sonvale-no-server");
            open({"tone:440:4"});
            const bool mixerIdle = !window->Frame1->VolumeControl1->lineAvailable() &&
                                   !window->Frame1->Option1[0]->isEnabled() &&
                                   !window->Frame1->Option1[VolumeControl::OwnPlaybackLine]->isEnabled();
            window->Frame1->Slider2->setValue(40);
            window->Frame1->Check1->click();
            const bool volumeIgnored = window->Frame1->VolumeControl1->Volume() == 0;
            window->Frame1->cmdplay->click();
            const bool playing = engine.DriveState() == DriveStatus::Playing;
            const bool advanced = waitFor([&] { return engine.PlayPosition() > 30; });
            window->Frame1->cmdstop->click();
            std::exit(mixerIdle && volumeIgnored && playing && advanced ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
