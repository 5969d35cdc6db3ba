// The disc's track model on the real engine and generated disc images.
#include "core/disc/CdioEngine.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/TitleCache.h"
#include "core/disc/TrackTitles.h"
#include "support/DiscTestSupport.h"
#include "support/ImageTestFiles.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

class DiscTracksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.ok());
        const QString cue = makeImage(folders.userImages(), "disc.cue", {"tone:440:3", "silence:2.5", "data:2"}, &writer);
        ASSERT_FALSE(cue.isEmpty());
        ASSERT_TRUE(engine.SelectImage(cue));
        tracks.read(engine);
    }
    QByteArray cacheBytes() {
        QFile file(TitleCacheFile(engine.DiscId()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempDataFolders folders;
    DiscImageWriter writer;
    CdioEngine engine;
    DiscTracks tracks;
};

TEST_F(DiscTracksTest, ReadsEveryTrackOfTheDiscWithDefaultTitlesAndNoTick) {
    ASSERT_EQ(tracks.count(), 3);
    for (int t = 1; t <= 3; ++t) {
        const DiscTrack& track = tracks.track(t);
        EXPECT_EQ(track.number, t);
        EXPECT_EQ(track.start, writer.trackStart(t));
        EXPECT_EQ(track.length, engine.TrackLength(t));
        EXPECT_EQ(track.title, DefaultTitle(t));
        EXPECT_FALSE(track.ticked);
    }
    EXPECT_TRUE(tracks.track(1).audio);
    EXPECT_TRUE(tracks.track(2).audio);
    EXPECT_FALSE(tracks.track(3).audio);
    EXPECT_TRUE(tracks.tickedTracks().isEmpty());
}

TEST_F(DiscTracksTest, NoDiscGivesNoTrack) {
    engine.Eject();
    tracks.read(engine);
    EXPECT_TRUE(tracks.isEmpty());
    EXPECT_FALSE(tracks.contains(1));
}

TEST_F(DiscTracksTest, TitlesAndTicksChangeAndSayWhichTrackChanged) {
    QSignalSpy titles(&tracks, &DiscTracks::titleChanged);
    QSignalSpy ticks(&tracks, &DiscTracks::tickChanged);
    tracks.setTitle(2, "Interlude");
    tracks.setTitle(2, "Interlude");  // unchanged: no signal
    tracks.setTitle(7, "Nowhere");    // no such track
    tracks.setTicked(3, true);
    tracks.setAllTicked(true);
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(titles.first().at(0).toInt(), 2);
    EXPECT_EQ(ticks.size(), 3);  // track 3 once, then 1 and 2
    EXPECT_EQ(tracks.titles(), (QStringList{"Track 1", "Interlude", "Track 3"}));
    EXPECT_EQ(tracks.tickedTracks(), (QList<int>{1, 2, 3}));
    tracks.applyToEveryTitle(UpperCaseTitle);
    EXPECT_EQ(tracks.titles(), (QStringList{"TRACK 1", "INTERLUDE", "TRACK 3"}));
}

TEST_F(DiscTracksTest, ReadingAndClearingResetTheList) {
    QSignalSpy reset(&tracks, &DiscTracks::reset);
    tracks.setTitle(1, "Gone after reading");
    tracks.read(engine);
    EXPECT_EQ(tracks.track(1).title, "Track 1");
    tracks.clear();
    EXPECT_TRUE(tracks.isEmpty());
    EXPECT_EQ(reset.size(), 2);
}

TEST_F(DiscTracksTest, TitleCacheRoundTripsEveryTitle) {
    tracks.setTitle(1, "Caf\u00e9");
    tracks.setTitle(2, "");
    QDir().mkpath(TitleCacheFolder());
    ASSERT_TRUE(tracks.writeTitleCache(engine.DiscId()));
    EXPECT_EQ(cacheBytes(), QByteArray("Caf\xc3\xa9\r\n\r\nTrack 3\r\n"));

    DiscTracks again;
    again.read(engine);
    ASSERT_TRUE(again.readTitleCache(engine.DiscId()));
    // The empty line takes no row: the titles after it move up.
    EXPECT_EQ(again.titles(), (QStringList{QString::fromUtf8("Caf\u00e9"), "Track 3", "Track 3"}));
}

TEST_F(DiscTracksTest, MissingOrUnwritableCacheChangesNoTitle) {
    EXPECT_FALSE(tracks.readTitleCache(engine.DiscId()));
    QFile blocker(TitleCacheFolder());  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(tracks.writeTitleCache(engine.DiscId()));
    EXPECT_EQ(tracks.titles(), (QStringList{"Track 1", "Track 2", "Track 3"}));
}

TEST_F(DiscTracksTest, CdTextTitlesStandInForTheDefaultTitlesUntilTheCacheSpeaks) {
    QString error;
    const QString sheet =
        ImageTest::UserAlbum::write(folders.userImages(), ImageTest::UserAlbum::Layout::OtherBinName, &error);
    ASSERT_FALSE(sheet.isEmpty()) << error.toStdString();
    ASSERT_TRUE(engine.SelectImage(sheet));
    const QStringList cdText{"Ouverture", QString::fromUtf8("Caf\u00e9 Noir"), "Track 3"};
    tracks.read(engine);
    EXPECT_EQ(tracks.titles(), cdText);

    // A cache of one line names track 1; the others keep their CD-Text.
    QDir().mkpath(TitleCacheFolder());
    QFile cache(TitleCacheFile(engine.DiscId()));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write("Prelude\r\n");
    cache.close();
    ASSERT_TRUE(tracks.readTitleCache(engine.DiscId()));
    EXPECT_EQ(tracks.titles(), (QStringList{"Prelude", cdText[1], cdText[2]}));
    // Reading the disc again (Default Titles) gives the CD-Text back.
    tracks.read(engine);
    EXPECT_EQ(tracks.titles(), cdText);
}

}  // namespace
