// The Extract command of the main window, end to end: the real engine on a
// generated image, the real encoders, files on disk checked by ffprobe.
#include "core/disc/CdioEngine.h"
#include "core/files/AppPaths.h"
#include "core/settings/Registry.h"
#include "gui/controls/ButtonEx.h"
#include "gui/controls/HoverImage.h"
#include "gui/controls/cpvProgressBar.h"
#include "gui/disc/TrackListPanel.h"
#include "gui/encode/ExtractionPanel.h"
#include "gui/encode/OutputSettingsFrame.h"
#include "gui/main/frmMain.h"
#include "gui/player/PlayerPanel.h"
#include "support/DiscTestSupport.h"
#include "support/EncodedFileProbe.h"
#include "support/FileSizeLimit.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ScopedHome.h"
#include "support/ToolRun.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <cmath>

using namespace TestSupport;
using Icon = RecordingMessageBoxes::Icon;

namespace {

class ExtractionWindow : public ::testing::Test {
protected:
    // Each test's setup stops at once if the temporary data folders could not be made, so no body
    // runs against missing folders.
    void SetUp() override { ASSERT_TRUE(folders.ok()); }

    // Opens the main window on an image of the given tracks.
    void open(const QStringList& items) {
        // makeImage writes disc.cue from the item strings into the user images folder and fills
        // the writer, which later checks ask for each track's PCM bytes; an empty return means no
        // image was made, so the test stops.
        ASSERT_FALSE(makeImage(folders.userImages(), "disc.cue", items, &writer).isEmpty());
        // The window is built on the fixture's engine and message recorder, so anything it would
        // show in a box is recorded in messages.shown. window is declared after both, so it is
        // destroyed before them.
        window = std::make_unique<frmMain>(engine, messages);
        // outDir ends in a slash, so tests append file names straight to it, e.g. outDir +
        // "Opening.wav".
        outDir = folders.scratch() + "/out/";
        // Only the box is set here; the folder itself is not created, and the tests below expect
        // Extract to create it.
        window->Frame4->txtFilename->setText(outDir);
    }
    // Track numbers are 1-based, so track 1 is item 0. tick only sets checks and never clears
    // them, which is why tests that reuse the window trigger mnuDeselectAll first.
    void tick(std::initializer_list<int> tracks) {
        for (int track : tracks)
            window->TrackList->lvwTracks->topLevelItem(track - 1)->setCheckState(0, Qt::Checked);
    }
    // Column 0 holds the title, which extraction uses as the file name and may rewrite, as the
    // naming tests check.
    void setTitle(int track, const QString& title) { window->TrackList->lvwTracks->topLevelItem(track - 1)->setText(0, title); }
    QString title(int track) const { return window->TrackList->lvwTracks->topLevelItem(track - 1)->text(0); }
    // Picks the format through the frame's own method instead of driving its combo box.
    void chooseFormat(EncoderKind kind) { window->Frame4->OutputSettings->SelectEncoderKind(kind); }
    // Clicks Extract and waits for the job to end.
    bool extract() {
        // Clearing status panel 3 first makes the wait below see a "DONE!" from this run, not one
        // left by an earlier run in the same test.
        window->SetStatusPanelText(3, QString());
        window->Frame4->cmdgo->click();
        // Processes events for up to 60000 ms until IsRipping is false and panel 3 reads "DONE!".
        // It returns false on timeout, which callers turn into a failed ASSERT.
        return QTest::qWaitFor([&] { return !window->Frame4->IsRipping && window->StatusPanelText(3) == "DONE!"; }, 60000);
    }
    // Hidden files are listed too, so a stray dot-file would be counted. Sorting by name gives
    // list comparisons a fixed order.
    QStringList outputFiles() const { return QDir(outDir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    TempDataFolders folders;
    DiscImageWriter writer;
    CdioEngine engine;
    RecordingMessageBoxes messages;
    std::unique_ptr<frmMain> window;
    QString outDir;
};

// Three tracks, only 1 and 2 ticked. Track 1 is renamed "Opening" and track 2 keeps its default
// title, so the names show both cases.
TEST_F(ExtractionWindow, WaveFilesAreTheDiscsPcmAndNamedAfterTheTitles) {
    open({"tone:440:2", "noise:1.5", "tone:880:1"});
    chooseFormat(WaveKind);
    setTitle(1, "Opening");
    tick({1, 2});
    ASSERT_TRUE(extract());
    EXPECT_EQ(outputFiles(), (QStringList{"Opening.wav", "Track 2.wav"}));
    // The WAVE data bytes must equal the PCM the writer put on the disc for that track, so any
    // conversion, gain or offset would show.
    EXPECT_EQ(readWavPcm(outDir + "Opening.wav"), trackPcmBytes(writer, 1));
    EXPECT_EQ(readWavPcm(outDir + "Track 2.wav"), trackPcmBytes(writer, 2));
    EXPECT_TRUE(messages.shown.isEmpty());
    // The total bar counts finished tracks, 2 of 2; the track bar ends at 100 for the last track.
    EXPECT_EQ(window->Frame4->prgtotal->Value(), 2);
    EXPECT_EQ(window->Frame4->prgtotal->Max(), 2);
    EXPECT_EQ(window->Frame4->prgtrack->Value(), 100);
    EXPECT_TRUE(window->StatusPanelText(2).startsWith("Elapsed: "));
    EXPECT_TRUE(window->StatusPanelText(4).startsWith("Track 02     "));
    EXPECT_TRUE(window->StatusPanelText(4).endsWith(" / 0:01.38"));
    EXPECT_TRUE(window->Frame4->cmdgo->isEnabled());
    EXPECT_TRUE(window->mnuEdit->menuAction()->isEnabled());
    // After the job the save folder is expected in the settings store under "Save".
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "Save"), outDir);
    EXPECT_FALSE(window->TrackList->Timer1->isActive());
}

TEST_F(ExtractionWindow, WindowIsLockedWhileTheJobRuns) {
    open({"noise:4", "noise:4"});
    chooseFormat(Mp3Kind);
    tick({1, 2});
    // Set from the engine's status signal while the job runs, then read after extract() returns.
    bool lockedDuringJob = false;
    QString panel3;
    // The window is the context object, so the connection ends when the window is destroyed. Only
    // Progress reports are looked at, and each one overwrites both flags, so the last report
    // before the end decides them.
    QObject::connect(&engine, &ZARivizoX::ExtractionStatus, window.get(), [&](ExtractionStatusCode code, long) {
        if (code != ExtractionStatusCode::Progress)
            return;
        // Locked means Extract, the output settings, the device list, the File menu and the tag
        // editor are all disabled, while Cancel stays enabled and IsRipping is set.
        lockedDuringJob = !window->Frame4->cmdgo->isEnabled() && !window->Frame4->OutputSettings->isEnabled() &&
                          !window->TrackList->cboDevices->isEnabled() && !window->mnuFile->menuAction()->isEnabled() &&
                          !window->mnuTagEditor->isEnabled() && window->Frame4->cmdcancel->isEnabled() &&
                          window->Frame4->IsRipping;
        panel3 = window->StatusPanelText(3);
    });
    ASSERT_TRUE(extract());
    EXPECT_TRUE(lockedDuringJob);
    EXPECT_EQ(panel3, "Ripping...");
    // The device list is enabled again once the job is over.
    EXPECT_TRUE(window->TrackList->cboDevices->isEnabled());
}

// One row per encoded format: the codec name ffprobe should report, the expected channel count,
// and the samples in one codec frame, which bounds the padding a decoder may add.
struct CodecCase {
    EncoderKind kind;
    const char* extension;
    const char* codec;
    int channels;
    int frameSamples;  // one codec frame
};

TEST_F(ExtractionWindow, EncodedFilesCarryTitleTrackNumberAndTheChosenSettings) {
    open({"tone:440:3", "tone:660:2"});
    // WMA as the window opens it: 128 kbit/s, which is stereo at 44100 Hz.
    const CodecCase cases[] = {
        {Mp3Kind, ".mp3", "mp3", 2, 1152}, {OggVorbisKind, ".ogg", "vorbis", 2, 2048},
        {WmaKind, ".wma", "wmav2", 2, 2048}};
    // The same window and track 2 are extracted once per format. Messages are cleared each round,
    // so a failure message belongs to its own format.
    for (const CodecCase& c : cases) {
        chooseFormat(c.kind);
        // The title carries a non-ASCII character and the codec name, so each round writes a new
        // file and the title tag's text encoding is checked.
        setTitle(2, QStringLiteral("Caf\u00e9 %1").arg(c.codec));
        // Clears earlier checks, since tick() only adds them.
        window->mnuDeselectAll->trigger();
        tick({2});
        ASSERT_TRUE(extract()) << c.codec;
        // Any message box shown counts as a failure, reported with its text.
        for (const auto& m : messages.shown)
            ADD_FAILURE() << m.text.toStdString();
        messages.shown.clear();
        // The path is built from the title read back after the job, since extraction can rewrite a
        // title to get a free name.
        const QString path = outDir + title(2) + c.extension;
        const ProbedAudio probe = ProbeAudioFile(path);
        EXPECT_EQ(probe.codec, c.codec);
        // What a decoder gives back: the track's two seconds, and less than
        // one frame more.
        const long long decoded = DecodedFrameCount(path);
        // Worked bound for MP3: 2 s at 44100 Hz is 88200 samples, so decoded must lie in [88200,
        // 89352).
        EXPECT_GE(decoded, 2 * 44100) << c.codec;
        EXPECT_LT(decoded, 2 * 44100 + c.frameSamples) << c.codec;
        EXPECT_EQ(probe.sampleRate, 44100) << c.codec;
        EXPECT_EQ(probe.tags.value("title"), title(2)) << c.codec;
        // Containers name the track tag "track" or "tracknumber". Only the leading "2" is checked,
        // so a form such as "2/2" also passes.
        const QString track = probe.tags.contains("track") ? probe.tags.value("track")
                                                            : probe.tags.value("tracknumber");
        EXPECT_TRUE(track.startsWith("2")) << track.toStdString();
        EXPECT_EQ(probe.channels, c.channels) << c.codec;
        // Vorbis is left out of the bit rate check. Integer division means any rate from 128000 to
        // 128999 bit/s passes.
        if (c.kind != OggVorbisKind) {
            EXPECT_EQ(probe.bitRate / 1000, 128) << c.codec;
        }
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ExtractionWindow, NamingNeverLeavesTheFolderOrReplacesAFile) {
    // Nine short, identical tracks, one per title below.
    open(QStringList(9, "tone:500:0.2"));
    chooseFormat(WaveKind);
    // The folder is made first, holding an empty SONG.WAV that differs from "Song.wav" only in
    // case. The checks below expect a new "Song .wav" beside it and SONG.WAV still at size 0.
    QDir().mkpath(outDir);
    QFile(outDir + "SONG.WAV").open(QIODevice::WriteOnly);
    const QString longTitle(300, QChar('x'));
    // The titles cover a bare number, a case clash, path separators, the dot names, control
    // characters and a 300-character name.
    const QStringList titles{"7", "Song", "../../x", "a/b", ".", "..", "Same\x01", "Same\x02", longTitle};
    for (int t = 1; t <= 9; ++t)
        setTitle(t, titles[t - 1]);
    window->mnuSelectAll->trigger();
    ASSERT_TRUE(extract());
    const QStringList files = outputFiles();
    // The bare title "7" is expected as "07.wav".
    EXPECT_TRUE(files.contains("07.wav"));
    EXPECT_TRUE(files.contains("Song .wav"));  // the existing SONG.WAV stays
    // Each slash is expected to become a space: "../../x" gives ".. .. x.wav" and "a/b" gives "a
    // b.wav".
    EXPECT_TRUE(files.contains(".. .. x.wav"));
    EXPECT_TRUE(files.contains("a b.wav"));
    // "." and ".." keep their dots and get ".wav" appended, giving the ordinary file names "..wav"
    // and "...wav" inside the folder.
    EXPECT_TRUE(files.contains("..wav"));
    EXPECT_TRUE(files.contains("...wav"));
    // Each control character is expected to become a space. The two titles then clash, so one of
    // them gets one more space.
    EXPECT_TRUE(files.contains("Same .wav"));
    EXPECT_TRUE(files.contains("Same  .wav"));
    // Nine new files plus the existing SONG.WAV make 10.
    EXPECT_EQ(files.size(), 10) << files.join(" | ").toStdString();
    // The 300-character title must be cut so its UTF-8 file name, extension included, is at most
    // 255 bytes.
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString& f) {
        return f.startsWith("xxxxxxxx") && f.endsWith(".wav") && f.toUtf8().size() <= 255;
    }));
    EXPECT_EQ(QFile(outDir + "SONG.WAV").size(), 0);
    // No file appeared in the scratch folder, the parent of outDir, so no title led a file out of
    // the save folder.
    EXPECT_TRUE(QDir(folders.scratch()).entryList(QDir::Files).isEmpty());
    // The list shows the title each file was actually given, without the extension.
    EXPECT_EQ(title(2), "Song ");
    EXPECT_EQ(title(3), ".. .. x");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ExtractionWindow, CancelInTrackTwoKeepsTrackOneAndRemovesTheRest) {
    // Tracks 2 and 3 are long, so the cancel lands while track 2 is still being ripped.
    open({"noise:2", "noise:30", "noise:30"});
    chooseFormat(Mp3Kind);
    tick({1, 2, 3});
    QObject::connect(&engine, &ZARivizoX::ExtractionStatus, window.get(), [&](ExtractionStatusCode code, long) {
        // Acts on a progress report during track 2 while ripping. The IsRipping check keeps it
        // from acting again once the job has stopped ripping.
        if (code == ExtractionStatusCode::Progress && window->Frame4->CurrentTrack == 2 && window->Frame4->IsRipping) {
            // Another program makes a file under the interrupted track's name.
            QFile theirs(outDir + "Track 2.mp3");
            // An ASSERT inside the lambda only returns from the lambda, not from the test.
            ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
            theirs.write("not ours");
            theirs.close();
            window->Frame4->cmdcancel->click();
        }
    });
    ASSERT_TRUE(extract());
    // The interrupted track never had its name: the other program's file stays.
    EXPECT_EQ(outputFiles(), (QStringList{"Track 1.mp3", "Track 2.mp3"}));
    // 8 bytes is the length of "not ours": the other program's file was neither replaced nor
    // deleted.
    EXPECT_EQ(QFile(outDir + "Track 2.mp3").size(), 8);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.first().text, "Ripping cancelled!");
    // After a cancel the total bar is back at 0.
    EXPECT_EQ(window->Frame4->prgtotal->Value(), 0);
    EXPECT_TRUE(window->Frame4->cmdgo->isEnabled());
    // Track 1 was finished before the cancel: its 2 seconds, within 60 ms.
    EXPECT_NEAR(ProbeAudioFile(outDir + "Track 1.mp3").duration, 2.0, 0.06);
}

TEST_F(ExtractionWindow, DataTrackIsReportedAndTheOthersAreExtracted) {
    open({"tone:440:1", "data:1", "tone:550:1"});
    chooseFormat(WaveKind);
    tick({1, 2, 3});
    ASSERT_TRUE(extract());
    EXPECT_EQ(outputFiles(), (QStringList{"Track 1.wav", "Track 3.wav"}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, Icon::Critical);
    EXPECT_EQ(messages.shown[0].text, "Track #02 is a data track and cannot be extracted!");
    // Max counts all three ticked tracks, while Value counts only the two that were written.
    EXPECT_EQ(window->Frame4->prgtotal->Max(), 3);
    EXPECT_EQ(window->Frame4->prgtotal->Value(), 2);
}

TEST_F(ExtractionWindow, NoTickedTrackStillMakesTheFolderAndSanitises) {
    open({"tone:440:1"});
    setTitle(1, "AC/DC: Live?");
    // Timer1 is stopped first, so the later check shows that clicking Extract starts it again.
    window->TrackList->Timer1->stop();
    window->Frame4->cmdgo->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Please select track(s) to extract.");
    EXPECT_EQ(messages.shown[0].icon, Icon::Information);
    EXPECT_TRUE(QDir(outDir).exists());
    // "/", ":" and "?" each become a space, so "AC/DC: Live?" is expected as "AC DC  Live ".
    EXPECT_EQ(title(1), "AC DC  Live ");
    EXPECT_TRUE(window->TrackList->Timer1->isActive());
    EXPECT_FALSE(window->Frame4->IsRipping);
}

// Tracks that fail for one cause are told in one message naming the cause
// and the tracks: a folder that cannot be made, a disk that fills up (a
// file size limit, which holds for root too).
TEST_F(ExtractionWindow, TracksThatFailForOneCauseAreToldOnce) {
    open({"tone:440:2", "tone:550:2", "tone:660:2"});
    chooseFormat(WaveKind);
    // A plain file named "file" makes "file/sub/" impossible to create, because one step of the
    // path is not a directory.
    QFile blocker(folders.scratch() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window->Frame4->txtFilename->setText(folders.scratch() + "/file/sub/");
    tick({1, 2, 3});
    ASSERT_TRUE(extract());
    // One box for all three tracks, listed as "#01, #02 and #03", with the cause, the folder and
    // the system's error text.
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Critical, "Sonvale",
                                   "Tracks #01, #02 and #03 could not be extracted: cannot create a file in \"" +
                                       folders.scratch() + "/file/sub/\": Not a directory"}}));
    EXPECT_TRUE(window->Frame4->cmdgo->isEnabled());

    messages.shown.clear();
    // Second cause: a writable folder but a size limit.
    window->Frame4->txtFilename->setText(outDir);
    {
        // The limit holds only inside this block. 64 KiB is less than 2 s of CD audio (44100 Hz,
        // stereo, 16-bit: 352800 bytes), so every track's write fails.
        const FileSizeLimit fullDisk(64 * 1024);
        ASSERT_TRUE(extract());
    }
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Critical, "Sonvale",
                                   "Tracks #01, #02 and #03 could not be extracted: cannot write to a file in \"" +
                                       outDir + "\": File too large"}}));
    // Tracks that failed leave no partial file behind.
    EXPECT_TRUE(outputFiles().isEmpty()) << outputFiles().join(", ").toStdString();
}

TEST_F(ExtractionWindow, TagsCarryTheTitleNotTheBlanksOfTheFileName) {
    open({"tone:440:1"});
    chooseFormat(Mp3Kind);
    QDir().mkpath(outDir);
    // An empty Song.mp3 forces the new file to be named "Song .mp3", but its title tag must still
    // read "Song".
    QFile(outDir + "Song.mp3").open(QIODevice::WriteOnly);
    setTitle(1, "Song");
    tick({1});
    ASSERT_TRUE(extract());
    EXPECT_EQ(title(1), "Song ");
    EXPECT_EQ(ProbeAudioFile(outDir + "Song .mp3").tags.value("title"), "Song");
}

// An empty save folder is the user's music folder, made when missing and
// shown in the box; never the root folder.
TEST_F(ExtractionWindow, AnEmptySaveFolderIsTheMusicFolder) {
    const QString home = folders.scratch() + "/home";
    QDir().mkpath(home);
    bool extracted = false;
    {
        // The home folder is switched only for this block, and the window is opened inside it.
        const ScopedHome scopedHome(home);
        open({"tone:440:1"});
        window->Frame4->RestoreSaveFolder();  // as the window's load does
        EXPECT_EQ(window->Frame4->txtFilename->text(), home + "/Music/") << "no stored folder shows the music folder";
        chooseFormat(WaveKind);
        // The box is emptied before Extract. The checks after the block expect it refilled with
        // home + "/Music/", that folder made, and the value stored.
        window->Frame4->txtFilename->clear();
        tick({1});
        extracted = extract();
    }
    // Checked outside the block, so the home folder has been restored before a failure can end the
    // test.
    ASSERT_TRUE(extracted);
    EXPECT_EQ(window->Frame4->txtFilename->text(), home + "/Music/");
    EXPECT_EQ(QDir(home + "/Music").entryList(QDir::Files), QStringList{"Track 1.wav"});
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "Save"), home + "/Music/");
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A WMA rate the encoder writes nothing at stays in the list, and Extract
// refuses it at once, in one message, before any job starts.
TEST_F(ExtractionWindow, AWmaRateWithoutFilesIsRefusedBeforeTheJob) {
    open({"tone:440:1", "tone:550:1"});
    chooseFormat(WmaKind);
    QComboBox* rates = window->Frame4->OutputSettings->cboCBRRate;
    // Finds the entry whose item data is 16, the rate the message below refuses.
    rates->setCurrentIndex(rates->findData(16));
    // setCurrentIndex does not emit activated, so it is emitted by hand to run the frame's handler
    // as a user's pick would.
    emit rates->activated(rates->currentIndex());
    // No sample rate is offered at this rate.
    EXPECT_EQ(window->Frame4->OutputSettings->cboSampleRates->count(), 0);
    tick({1, 2});
    bool started = false;
    // Would record any job start.
    QObject::connect(&engine, &ZARivizoX::ExtractionStarted, window.get(), [&] { started = true; });
    window->Frame4->cmdgo->click();
    // Waits 200 ms, so a queued job start would have time to arrive before the checks.
    QTest::qWait(200);
    EXPECT_FALSE(started);
    EXPECT_FALSE(window->Frame4->IsRipping);
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Warning, "Sonvale",
                                   "Windows Media files cannot be written at 16kb/s: the WMA encoder writes no file "
                                   "at this rate. Please choose 32kb/s or a higher rate."}}));
    EXPECT_TRUE(window->TrackList->Timer1->isActive());
    EXPECT_TRUE(outputFiles().isEmpty());
}

// An error at Extract shows its own number and description.
TEST_F(ExtractionWindow, TheErrorBoxShowsTheErrorsNumber) {
    open({"tone:440:1"});
    tick({1});
    window->Frame4->prgtotal->setMin(5);  // a Max of 1 is then refused: error 380
    window->Frame4->cmdgo->click();
    EXPECT_EQ(messages.shown, (QList<RecordingMessageBoxes::Message>{
                                  {Icon::Critical, "Sonvale", "Error 380 Invalid property value"}}));
}

TEST_F(ExtractionWindow, OpeningTheFolderWithoutAnOpenerTellsTheUser) {
    open({"tone:440:1"});
    const QByteArray savedPath = qgetenv("PATH");
    // PATH is pointed at the empty scratch folder, so no program to open folders can be found. It
    // is restored straight after the click, before any assert can end the test.
    qputenv("PATH", folders.scratch().toUtf8());
    window->Frame4->openf2->click();
    qputenv("PATH", savedPath);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, Icon::Warning);
    EXPECT_EQ(messages.shown[0].text, "The folder \"" + outDir +
                                          "\" cannot be shown: no program to open folders was found. Please "
                                          "install xdg-open (package xdg-utils).");
}

// WCAG's contrast of two colours, 1 (none) to 21 (black on white).
double contrast(QColor a, QColor b) {
    // Each channel (0 to 1) is put on a linear scale and weighted 0.2126, 0.7152 and 0.0722.
    // Worked: black gives 0, white gives 1, so (1 + 0.05) / (0 + 0.05) = 21, and equal colours
    // give 1.
    const auto luminance = [](QColor c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The bars' caption can be read at every value: each of its characters has
// pixels that stand out from what is drawn under them (3:1, the measure for
// bold text), over the filled part and over the rest alike.
TEST_F(ExtractionWindow, TheProgressCaptionCanBeReadAtEveryValue) {
    open({"tone:440:1"});
    window->show();
    // The panel is shown, so the bar is laid out at its real size before it is grabbed.
    window->mnuShowExtractor->trigger();
    cpvProgressBar* bar = window->Frame4->prgtrack;
    for (int value : {0, 50, 100}) {
        bar->setValue(value);
        // The same value is grabbed under format 0 and format 2. The test reads format 0 as the
        // bar with no caption, so pixels that differ between the two images are caption pixels.
        bar->setCaptionFormat(0);
        const QImage plain = bar->grab().toImage();
        bar->setCaptionFormat(2);
        const QImage captioned = bar->grab().toImage();
        const QString caption = QStringLiteral("%1%").arg(value);
        const QFontMetrics metrics(bar->font());
        // The caption is assumed to be centred: its left edge is half of the width left over after
        // the text's advance.
        const int left = (bar->width() - metrics.horizontalAdvance(caption)) / 2;
        for (int c = 0; c < caption.size(); ++c) {
            // A character's columns run from the advance of the text before it to the advance of
            // the text including it.
            const int from = left + metrics.horizontalAdvance(caption.left(c));
            const int to = left + metrics.horizontalAdvance(caption.left(c + 1));
            int readable = 0;
            for (int x = from; x < to; ++x)
                for (int y = 0; y < captioned.height(); ++y)
                    if (contrast(captioned.pixelColor(x, y), plain.pixelColor(x, y)) >= 3.0)
                        ++readable;
            // Each character needs at least 4 such pixels.
            EXPECT_GE(readable, 4) << "value " << value << ", character " << c << " (" << caption.mid(c, 1).toStdString()
                                   << ")";
        }
    }
}

// The window and sonvale-cli extract through one plan: the format as the
// window opens with it, and sonvale-cli without options, give the same file.
TEST_F(ExtractionWindow, TheCommandLineWritesWhatTheWindowWritesWithTheSameChoices) {
    open({"tone:440:2"});
    const QString cue = QDir(folders.userImages()).filePath("disc.cue");
    const QString cliOut = folders.scratch() + "/cli";
    // For each format: the window's kind, the name passed to --format, and the file both should
    // write.
    const struct {
        EncoderKind kind;
        const char* format;
        const char* file;
    } formats[] = {{Mp3Kind, "mp3", "Track 1.mp3"}, {OggVorbisKind, "ogg", "Track 1.ogg"}, {WmaKind, "wma", "Track 1.wma"}};
    for (const auto& f : formats) {
        chooseFormat(f.kind);
        window->mnuDeselectAll->trigger();
        tick({1});
        ASSERT_TRUE(extract()) << f.format;
        // Runs the command-line tool with no options beyond format and output, with the scratch
        // folder as working folder.
        const TestSupport::ToolRun cli =
            TestSupport::runCli({"rip", cue, "--format", f.format, "--out", cliOut}, folders.scratch());
        ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
        const ProbedAudio fromWindow = ProbeAudioFile(outDir + f.file);
        const ProbedAudio fromCli = ProbeAudioFile(cliOut + "/" + f.file);
        EXPECT_EQ(fromCli.codec, fromWindow.codec) << f.format;
        EXPECT_EQ(fromCli.channels, fromWindow.channels) << f.format;
        EXPECT_EQ(fromCli.sampleRate, fromWindow.sampleRate) << f.format;
        EXPECT_EQ(fromCli.bitRate, fromWindow.bitRate) << f.format;
        EXPECT_EQ(fromCli.tags.value("title"), fromWindow.tags.value("title")) << f.format;
        // An equal decoded length shows both wrote the same samples with the same padding.
        EXPECT_EQ(DecodedFrameCount(cliOut + "/" + f.file), DecodedFrameCount(outDir + f.file)) << f.format;
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ExtractionWindow, PanelToggleAndCancelWhenIdleAndJitterMenu) {
    open({"tone:440:1"});
    window->show();
    // Height with only the player shown.
    const int playerHeight = window->height();
    EXPECT_FALSE(window->Frame4->isVisible());
    window->mnuShowExtractor->trigger();
    EXPECT_TRUE(window->Frame4->isVisible());
    EXPECT_FALSE(window->Frame1->isVisible());
    EXPECT_EQ(window->mnuShowExtractor->text(), "&Hide Extractor");
    // The window grows by the extractor's size hint less the height of Frame1, which it replaces.
    EXPECT_EQ(window->height() - playerHeight, window->Frame4->sizeHint().height() - window->Frame1->height());
    EXPECT_EQ(window->Frame4->title(), QString(77, ' ') + "Status");
    // When no job runs, Cancel hides the panel and gives back the player height.
    window->Frame4->cmdcancel->click();
    EXPECT_FALSE(window->Frame4->isVisible());
    EXPECT_EQ(window->height(), playerHeight);
    EXPECT_EQ(window->mnuShowExtractor->text(), "&Show Extractor");

    // Jitter correction starts at Never. Each menu action sets the engine's mode, and only the
    // chosen item stays checked.
    EXPECT_EQ(engine.JitterMode(), JitterCorrection::Never);
    window->mnuJitterAlways->trigger();
    EXPECT_EQ(engine.JitterMode(), JitterCorrection::Always);
    EXPECT_TRUE(window->mnuJitterAlways->isChecked());
    EXPECT_FALSE(window->mnuJitterNever->isChecked());
    window->mnuJitterOnError->trigger();
    EXPECT_EQ(engine.JitterMode(), JitterCorrection::OnReadError);
}

}  // namespace

namespace {

TEST_F(ExtractionWindow, PlainLookShowsTheTwinsAndTheirHoverRules) {
    // Written before open(), so the window reads this look when it is built.
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, "skin", "none");
    open({"tone:440:1"});
    window->show();
    window->mnuShowExtractor->trigger();
    // With this look the twin buttons show in place of the usual ones: cmdgo1 instead of cmdgo,
    // cmdfilename21 instead of cmdfilename1.
    EXPECT_FALSE(window->Frame4->cmdgo->isVisible());
    EXPECT_TRUE(window->Frame4->cmdgo1->isVisible());
    EXPECT_TRUE(window->Frame4->cmdfilename21->isVisible());
    EXPECT_FALSE(window->Frame4->cmdfilename1->isVisible());
    EXPECT_EQ(window->Frame4->cmdfilename21->toolTip(), "Save to");
    EXPECT_EQ(window->Frame4->openf21->toolTip(), "Open save folder");

    // Enter events are sent directly. Entering cmdfilename21 swaps in cmdfilename1, entering
    // openf1 swaps in openf21, and entering OutputSettings restores both resting twins.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(window->Frame4->cmdfilename21, &enter);
    EXPECT_FALSE(window->Frame4->cmdfilename21->isVisible());
    EXPECT_TRUE(window->Frame4->cmdfilename1->isVisible());
    QCoreApplication::sendEvent(window->Frame4->openf1, &enter);
    EXPECT_TRUE(window->Frame4->openf21->isVisible());
    QCoreApplication::sendEvent(window->Frame4->OutputSettings, &enter);
    EXPECT_TRUE(window->Frame4->cmdfilename21->isVisible());
    EXPECT_TRUE(window->Frame4->openf1->isVisible());
    EXPECT_FALSE(window->Frame4->cmdfilename1->isVisible());
    EXPECT_FALSE(window->Frame4->openf21->isVisible());

    // A real mouse click on the twin Cancel button rather than click().
    QTest::mouseClick(window->Frame4->cmdcancel1, Qt::LeftButton);  // idle: hides the panel like Cancel
    EXPECT_EQ(window->mnuShowExtractor->text(), "&Show Extractor");
}

}  // namespace

#include "gui/files/FolderChooser.h"

#include <QApplication>

namespace {

TEST_F(ExtractionWindow, SaveToTakesTheChosenFolderAndStoresItEvenOnCancel) {
    open({"tone:440:1"});
    const QString chosen = folders.scratch() + "/chosen";
    QDir().mkpath(chosen);
    bool seen = false;
    // The chooser is modal and the click below blocks in its event loop. A zero-delay timer fires
    // inside that loop to find and answer the dialog.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
        // A failed ASSERT only leaves the lambda. seen then stays false, and the check after the
        // click reports it.
        ASSERT_NE(chooser, nullptr);
        seen = true;
        EXPECT_EQ(chooser->windowTitle(), "Select a folder to store your songs");
        chooser->findChild<QLineEdit*>()->setText(chosen);
        chooser->accept();
    });
    window->Frame4->cmdfilename->click();
    EXPECT_TRUE(seen);
    // A trailing slash is added to the chosen folder, both in the box and in the store.
    EXPECT_EQ(window->Frame4->txtFilename->text(), chosen + "/");
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "Save"), chosen + "/");

    // Second run: a typed folder that does not exist yet, and the chooser is cancelled.
    window->Frame4->txtFilename->setText(folders.scratch() + "/typed/but/missing");
    seen = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        seen = true;
        chooser->reject();
    });
    window->Frame4->cmdfilename->click();
    EXPECT_TRUE(seen);
    // Cancelled: the box keeps its text, which is still made and stored.
    EXPECT_EQ(window->Frame4->txtFilename->text(), folders.scratch() + "/typed/but/missing/");
    EXPECT_TRUE(QDir(folders.scratch() + "/typed/but/missing").exists());
    EXPECT_EQ(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, "Save"),
              folders.scratch() + "/typed/but/missing/");
}

}  // namespace
