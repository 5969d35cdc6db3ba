// The extraction plan against an engine that records what it is asked.
#include "core/cddb/CddbTitleStore.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/TitleCache.h"
#include "core/encode/EncoderSet.h"
#include "core/encode/ExtractionPlan.h"
#include "support/DiscTestSupport.h"
#include "support/FakeCdEngine.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Outcome = ExtractionPlan::QueuedTrack::Outcome;

class ExtractionPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + "/";
        // Five tracks of one second; track 4 holds data.
        for (int t = 0; t < 5; ++t)
            engine.disc.append({75L * t, 75, t != 3});
        tracks.read(engine);
    }
    void title(int track, const QString& text) { tracks.setTitle(track, text); }
    void tick(std::initializer_list<int> ticked) {
        for (int track : ticked)
            tracks.setTicked(track, true);
    }
    std::vector<ExtractionPlan::QueuedTrack> queue(EncoderKind format) {
        OutputSettings settings;
        settings.format = format;
        ExtractionPlan plan(encoders, settings, folder);
        return plan.QueueTickedTracks(engine, tracks);
    }

    QTemporaryDir dir;
    QString folder;
    FakeCdEngine engine;
    DiscTracks tracks;
    EncoderSet encoders;
};

TEST_F(ExtractionPlanTest, TickedTracksAreQueuedInOrderWithTheirFilesAndTags) {
    title(1, "AC/DC: Live?");
    title(2, "7");
    title(3, "Same");
    title(5, "Same");
    tick({5, 3, 2, 1});
    const auto queued = queue(Mp3Kind);

    ASSERT_EQ(queued.size(), 4u);
    ASSERT_EQ(engine.queued.size(), 4);
    const QStringList files{"AC DC  Live .mp3", "07.mp3", "Same.mp3", "Same .mp3"};
    const int numbers[] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(queued[i].track, numbers[i]);
        EXPECT_EQ(queued[i].outcome, Outcome::Queued);
        EXPECT_EQ(queued[i].path, folder + files[i]);
        EXPECT_EQ(engine.queued[i].track, numbers[i]);
        EXPECT_EQ(engine.queued[i].tag, numbers[i]);
        EXPECT_EQ(engine.queued[i].path, folder + files[i]);
        EXPECT_EQ(engine.queued[i].tags.trackNumber, numbers[i]);
        EXPECT_EQ(engine.queued[i].tags.trackTotal, 5);
    }
    // The tags carry the titles, not the blanks the file names needed.
    EXPECT_EQ(engine.queued[2].tags.title, "Same");
    EXPECT_EQ(engine.queued[3].tags.title, "Same");
    EXPECT_EQ(engine.queued[0].tags.title, "AC DC  Live ");
    EXPECT_EQ(engine.queued[1].tags.title, "7");
    // The titles as the files name them: sanitised, and the second "Same"
    // with the blank of the existing-file rule.
    EXPECT_EQ(tracks.titles(), (QStringList{"AC DC  Live ", "7", "Same", "Track 4", "Same "}));
    EXPECT_EQ(engine.calls.first(), "clear");
}

TEST_F(ExtractionPlanTest, AFileInTheFolderIsNeverReplaced) {
    QFile(folder + "SONG.WAV").open(QIODevice::WriteOnly);
    title(1, "Song");
    tick({1});
    const auto queued = queue(WaveKind);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].path, folder + "Song .wav");
    EXPECT_EQ(tracks.track(1).title, "Song ");
}

TEST_F(ExtractionPlanTest, DataTracksAndRefusedTracksAreReportedAndTheOthersQueued) {
    tick({1, 4, 5});
    engine.refusedTracks = {5};
    const auto queued = queue(OggVorbisKind);
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].outcome, Outcome::Queued);
    EXPECT_EQ(queued[1].outcome, Outcome::DataTrack);
    EXPECT_EQ(queued[2].outcome, Outcome::Refused);
    ASSERT_EQ(engine.queued.size(), 1);
    EXPECT_EQ(engine.queued[0].track, 1);
}

TEST_F(ExtractionPlanTest, TheChosenFormatsEncoderIsSetUpAndAttached) {
    OutputSettings wma;
    wma.format = WmaKind;
    wma.bitrate = 64;
    wma.sampleRateCode = 5;
    wma.stereo = true;
    ExtractionPlan(encoders, wma, folder).TransferEncoderSettings(engine);
    EXPECT_EQ(engine.attached, encoders.WMAEncoderX1.EncoderObject());
    EXPECT_TRUE(engine.encodeEnabled);
    const WMAEncoderX::Settings written = encoders.WMAEncoderX1.settings();
    EXPECT_EQ(written.targetBitrate, 64);
    EXPECT_EQ(written.sampleRateCode, 5);
    EXPECT_TRUE(written.stereoOutput);
    EXPECT_EQ(encoders.MP3EncoderX1.settings().targetBitrate, MP3EncoderX::Settings().targetBitrate);

    OutputSettings wave;
    wave.format = WaveKind;
    engine.calls.clear();
    ExtractionPlan(encoders, wave, folder).TransferEncoderSettings(engine);
    EXPECT_EQ(engine.calls, QStringList{"encode off"});  // WAVE: the engine writes it itself
}

// The album data kept for the engine's disc (by its last CDDB import) goes
// into every track's tags; another disc's does not.
TEST_F(ExtractionPlanTest, TracksCarryTheAlbumDataOfTheirDisc) {
    TestSupport::TempDataFolders folders;
    ASSERT_TRUE(QDir().mkpath(TitleCacheFolder()));
    QString error;
    ASSERT_TRUE(WriteAlbumData("0e000903", AlbumData{"Tone Makers", "Sines", "2002", "Tones"}, &error));
    tick({1, 5});
    for (const QString& discId : {QStringLiteral("0e000903"), QStringLiteral("0e000904")}) {
        engine.discId = discId;
        queue(OggVorbisKind);
        ASSERT_EQ(engine.queued.size(), 2);
        const bool imported = discId == "0e000903";
        for (const auto& queued : engine.queued) {
            EXPECT_EQ(queued.tags.album, imported ? "Sines" : "");
            EXPECT_EQ(queued.tags.artist, imported ? "Tone Makers" : "");
            EXPECT_EQ(queued.tags.year, imported ? "2002" : "");
            EXPECT_EQ(queued.tags.genre, imported ? "Tones" : "");
            EXPECT_EQ(queued.tags.trackTotal, 5);
        }
        EXPECT_EQ(engine.queued[1].tags.title, "Track 5");
    }
}

TEST_F(ExtractionPlanTest, AlbumTagsComeFromACddbImportElseFromTheCdText) {
    TestSupport::TempDataFolders folders;  // the title cache folder, where an import keeps its album data
    ASSERT_TRUE(QDir().mkpath(TitleCacheFolder()));
    engine.discId = "2a03a904";
    tick({1, 2});
    auto albumOf = [&](int queuedTrack) {
        const TrackTags& t = engine.queued[queuedTrack].tags;
        return AlbumData{t.artist, t.album, t.year, t.genre};
    };

    // Neither: no album tags.
    queue(WaveKind);
    ASSERT_EQ(engine.queued.size(), 2);
    EXPECT_EQ(albumOf(0), AlbumData());

    // The disc's CD-Text: its performer and title, on every track.
    engine.cdText = CdText{"Sheet Music", "The Testers", {"One", "Two"}};
    queue(WaveKind);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(albumOf(i), (AlbumData{"The Testers", "Sheet Music", "", ""}));

    // Imported album data wins over the CD-Text, whole.
    const AlbumData imported{"Imported Artist", "Imported Album", "1999", "Rock"};
    QString error;
    ASSERT_TRUE(WriteAlbumData(engine.discId, imported, &error)) << error.toStdString();
    queue(WaveKind);
    EXPECT_EQ(albumOf(0), imported);
    EXPECT_EQ(AlbumDataFor(engine.discId, engine.cdText), imported);
    EXPECT_EQ(AlbumDataFor("0badd15c", engine.cdText), (AlbumData{"The Testers", "Sheet Music", "", ""}));
}

// Names are shortened after the number format and the blanks: a title that
// fills a file name, with that file already there, and a title that reads
// as a 309-digit number are queued under names that fit.
TEST_F(ExtractionPlanTest, LongTitlesAreShortenedNeverRefused) {
    const QString filling(251, 'x');
    QFile(folder + filling + ".mp3").open(QIODevice::WriteOnly);
    title(1, filling);
    title(2, "1e308");
    tick({1, 2});
    const auto queued = queue(Mp3Kind);
    ASSERT_EQ(queued.size(), 2u);
    for (const auto& track : queued) {
        EXPECT_EQ(track.outcome, Outcome::Queued) << track.track;
        EXPECT_LE(QFileInfo(track.path).fileName().toUtf8().size(), 255) << track.track;
        EXPECT_FALSE(QFile::exists(track.path)) << track.track;
    }
    EXPECT_EQ(QFileInfo(queued[0].path).fileName(), QString(250, 'x') + " .mp3");
}

// Temporary files a killed job left behind go with the next job in the
// folder; those of running jobs and every other file stay.
TEST_F(ExtractionPlanTest, TheNextJobRemovesWhatAKilledJobLeft) {
    const pid_t killed = ::fork();
    if (killed == 0)
        ::_exit(0);
    ::waitpid(killed, nullptr, 0);
    const QString leftover = QStringLiteral(".sonvale-rip-%1-Ab3dE6gH.part").arg(killed);
    const QString running = QStringLiteral(".sonvale-rip-%1-Ab3dE6gH.part").arg(::getpid());
    for (const QString& name : {leftover, running, QStringLiteral("Track 1.mp3")})
        QFile(folder + name).open(QIODevice::WriteOnly);
    tick({2});
    queue(Mp3Kind);
    EXPECT_FALSE(QFile::exists(folder + leftover));
    EXPECT_TRUE(QFile::exists(folder + running));
    EXPECT_TRUE(QFile::exists(folder + "Track 1.mp3"));
}

// A WMA rate the encoder writes no file at is refused before anything is
// queued, with the rate to choose instead; the rates it writes pass.
TEST_F(ExtractionPlanTest, AWmaRateWithoutAFileIsRefusedAtOnce) {
    OutputSettings wma;
    wma.format = WmaKind;
    wma.bitrate = 16;
    EXPECT_EQ(ExtractionPlan(encoders, wma, folder).SettingsRefusal(),
              "Windows Media files cannot be written at 16kb/s: the WMA encoder writes no file at this rate. "
              "Please choose 32kb/s or a higher rate.");
    wma.bitrate = 128;
    wma.sampleRateCode = 5;
    wma.stereo = true;
    EXPECT_EQ(ExtractionPlan(encoders, wma, folder).SettingsRefusal(), "");
    wma.sampleRateCode = 0;
    EXPECT_EQ(ExtractionPlan(encoders, wma, folder).SettingsRefusal(),
              "Windows Media files cannot be written as 8000Hz stereo at 128kb/s. Please choose a sample rate "
              "from the list.");
    OutputSettings mp3;
    EXPECT_EQ(ExtractionPlan(encoders, mp3, folder).SettingsRefusal(), "");
}

}  // namespace
