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
#include "support/QtPrinters.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

class PlayerWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folders.ok()); }
    void open(const QStringList& items) {
        cue = makeImage(folders.userImages(), "disc.cue", items, &writer);
        ASSERT_FALSE(cue.isEmpty());
        window = std::make_unique<frmMain>(engine);
    }
    void selectRow(int track) {
        window->TrackList->lvwTracks->setCurrentItem(track ? window->TrackList->lvwTracks->topLevelItem(track - 1) : nullptr);
    }
    int selectedRow() const {
        QTreeWidgetItem* row = window->TrackList->lvwTracks->currentItem();
        return row ? window->TrackList->lvwTracks->indexOfTopLevelItem(row) + 1 : 0;
    }
    bool waitFor(const std::function<bool()>& condition, int ms = 5000) { return QTest::qWaitFor(condition, ms); }
    long start(int track) { return writer.trackStart(track); }

    TempDataFolders folders;
    DiscImageWriter writer;
    CdioEngine engine;
    std::unique_ptr<frmMain> window;
    QString cue;
};

TEST_F(PlayerWindow, PlayStartsAtTheSelectedTrackAndPositionsAdvance) {
    open({"tone:440:2", "tone:550:4", "tone:660:2"});
    selectRow(2);
    window->Frame1->cmdplay->click();
    EXPECT_EQ(window->Frame1->Slider1->minimum(), start(2));
    EXPECT_EQ(window->Frame1->Slider1->maximum(), start(3));
    EXPECT_TRUE(window->Frame1->Timer2->isActive());
    EXPECT_EQ(engine.DriveState(), DriveStatus::Playing);
    ASSERT_TRUE(waitFor([&] { return engine.PlayPosition() > start(2) + 20; }));
    EXPECT_LT(engine.PlayPosition(), start(3));
    EXPECT_EQ(engine.PlayingTrack(), 2);
    ASSERT_TRUE(waitFor([&] { return window->StatusPanelText(1) == "Playing..."; }));
    EXPECT_EQ(window->StatusPanelText(2), "Track: 02          ");
    EXPECT_TRUE(window->StatusPanelText(3).startsWith("Time: 0:0"));
    EXPECT_GE(window->Frame1->Slider1->value(), start(2));
}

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
    ASSERT_TRUE(waitFor([&] { return engine.PlayPosition() > held + 10; }));

    window->Frame1->cmdstop->click();
    EXPECT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    EXPECT_FALSE(window->Frame1->Timer2->isActive());
}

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

TEST_F(PlayerWindow, EndMarginStartsTheNextTrack) {
    open({"tone:440:1", "tone:550:3"});
    selectRow(1);
    window->Frame1->cmdplay->click();
    ASSERT_TRUE(waitFor([&] { return selectedRow() == 2; }, 6000));
    EXPECT_EQ(window->Frame1->Slider1->minimum(), start(2));
    ASSERT_TRUE(waitFor([&] { return engine.PlayingTrack() == 2; }));
}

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

// ---- Mixer, against the test sound server ----

class MixerPanel : public PlayerWindow {
protected:
    void SetUp() override {
        PlayerWindow::SetUp();
        REQUIRE_MASTER_LINE_OR_SKIP();
        amixer({"-q", "sset", "Master", "60%", "unmute"});
    }
};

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

TEST_F(MixerPanel, ChangesFromOutsideReachTheSliderAndTheMuteBox) {
    open({"tone:440:1"});
    amixer({"-q", "sset", "Master", "35%", "mute"});
    ASSERT_TRUE(waitFor([&] { return window->Frame1->Slider2->value() == 35 && window->Frame1->Check1->isChecked(); }));
    EXPECT_EQ(window->Frame1->Slider2Caption->text(), "35%");
    amixer({"-q", "sset", "Master", "unmute"});
    ASSERT_TRUE(waitFor([&] { return !window->Frame1->Check1->isChecked(); }));
}

}  // namespace

namespace {

// With no sound server to reach, playback goes to the silent output at the
// pace of real time and the mixer controls do nothing. It runs in a process
// of its own: the sound library keeps what it learnt about the server.
TEST_F(PlayerWindow, WithoutASoundServerThePanelStillWorks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qputenv("PULSE_SERVER", "unix:/nonexistent/sonvale-no-server");
            open({"tone:440:4"});
            const bool mixerIdle = !window->Frame1->VolumeControl1->lineAvailable();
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
