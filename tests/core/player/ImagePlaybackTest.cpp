// Playback from disc images through the CD engine: every kind of image plays
// wherever the program was started, also a cdrdao .toc whose FILE names are
// relative to its own folder.
#include "core/disc/CdioEngine.h"
#include "support/DiscTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

class ImagePlayback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.ok());
        cue = makeImage(folders.userImages(), "disc.cue", {"tone:440:3", "tone:660:3"}, &writer);
        ASSERT_FALSE(cue.isEmpty());
        // The program runs in another folder than the image's.
        startFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folders.scratch()));
    }
    void TearDown() override { QDir::setCurrent(startFolder); }

    // A cdrdao TOC over the BIN of the cue, naming it relative to its folder.
    QString writeToc() {
        const QString toc = QDir(folders.userImages()).filePath("disc.toc");
        QFile file(toc);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:03:00\nTRACK AUDIO\nFILE \"disc.bin\" 00:03:00 00:03:00\n");
        return toc;
    }
    // Plays track 2 and waits until its position has moved on.
    void expectTrackTwoPlays(const QString& image) {
        CdioEngine engine;
        ASSERT_TRUE(engine.SelectImage(image));
        ASSERT_TRUE(engine.DiscReady());
        engine.PlayTrack(2);
        EXPECT_EQ(engine.DriveState(), DriveStatus::Playing);
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine.PlayPosition() > writer.trackStart(2) + 15; }, 5000))
            << image.toStdString();
        EXPECT_EQ(engine.PlayingTrack(), 2);
        engine.Stop();
    }

    TempDataFolders folders;
    DiscImageWriter writer;
    QString cue;
    QString startFolder;
};

TEST_F(ImagePlayback, CueImagePlays) { expectTrackTwoPlays(cue); }

TEST_F(ImagePlayback, TocImageWithRelativeFileNamesPlaysFromAnotherFolder) { expectTrackTwoPlays(writeToc()); }

}  // namespace
