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
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        auto queued = plan.QueueTickedTracks(engine, tracks);
        paths = plan.QueuedPaths();
        return queued;
    }

    QTemporaryDir dir;
    QString folder;
    FakeCdEngine engine;
    DiscTracks tracks;
    EncoderSet encoders;
    QHash<int, QString> paths;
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
        EXPECT_EQ(engine.queued[i].tags.title, tracks.track(numbers[i]).title);
        EXPECT_EQ(engine.queued[i].tags.trackNumber, numbers[i]);
        EXPECT_EQ(engine.queued[i].tags.trackTotal, 5);
        EXPECT_EQ(paths.value(numbers[i]), folder + files[i]);
    }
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
    EXPECT_EQ(paths.keys(), QList<int>{1});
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

}  // namespace
