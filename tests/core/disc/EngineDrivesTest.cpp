// The CD engine's drives, table of contents and virtual trays, on disc images.
#include "core/disc/CdioEngine.h"
#include "core/disc/DiscToc.h"
#include "support/DiscTestSupport.h"
#include "support/ImageTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cddb/cddb.h>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

QString libcddbId(CdioEngine& engine) {
    cddb_disc_t* disc = cddb_disc_new();
    for (int t = 1; t <= engine.TrackCount(); ++t) {
        cddb_track_t* track = cddb_track_new();
        cddb_track_set_frame_offset(track, static_cast<int>(engine.TrackStart(t) + 150));
        cddb_disc_add_track(disc, track);
    }
    const long end = engine.TrackStart(engine.TrackCount()) + engine.TrackLength(engine.TrackCount());
    cddb_disc_set_length(disc, static_cast<unsigned int>((end + 150) / 75));
    cddb_disc_calc_discid(disc);
    const unsigned int id = cddb_disc_get_discid(disc);
    cddb_disc_destroy(disc);
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
}

// Index of the image drive whose file name is `name`, -1 if not listed.
int driveOf(CdioEngine& engine, const QString& name) {
    const int n = engine.DriveCount();
    for (int i = 0; i < n; ++i)
        if (engine.DriveInfoB(i) == "Image" && engine.DriveInfoC(i) == name)
            return i;
    return -1;
}

// Physical drives come first; the tests only look at the images after them.
int firstImage(CdioEngine& engine) {
    const int n = engine.DriveCount();
    for (int i = 0; i < n; ++i)
        if (engine.DriveInfoB(i) == "Image")
            return i;
    return n;
}

}  // namespace

TEST(EngineDrives, ImagesAreListedAfterPhysicalDrivesUserFolderFirstSortedByName) {
    TempDataFolders folders;
    ASSERT_TRUE(folders.ok());
    ASSERT_FALSE(makeImage(folders.userImages(), "zeta.cue", {"tone:440:1"}).isEmpty());
    ASSERT_FALSE(makeImage(folders.userImages(), "Alpha.CUE", {"tone:440:1"}).isEmpty());
    ASSERT_FALSE(makeImage(folders.installImages(), "beta.cue", {"tone:440:1"}).isEmpty());
    QFile(QDir(folders.userImages()).filePath("notes.txt")).open(QIODevice::WriteOnly);

    CdioEngine engine;
    const int first = firstImage(engine);
    ASSERT_EQ(engine.DriveCount(), first + 3);
    EXPECT_EQ(engine.DriveInfoC(first), "Alpha.CUE");
    EXPECT_EQ(engine.DriveInfoC(first + 1), "zeta.cue");
    EXPECT_EQ(engine.DriveInfoC(first + 2), "beta.cue");
    for (int i = first; i < first + 3; ++i) {
        EXPECT_EQ(engine.DriveInfoA(i), QString::number(i));
        EXPECT_EQ(engine.DriveInfoB(i), "Image");
    }
    for (int i = 0; i < first; ++i)
        EXPECT_FALSE(engine.DriveInfoA(i).isEmpty());
    EXPECT_EQ(engine.DriveInfoA(first + 3), "");
    EXPECT_FALSE(engine.SelectDrive(first + 3));
    EXPECT_FALSE(engine.SelectDrive(-1));

    // A newly added image appears at the next DriveCount.
    ASSERT_FALSE(makeImage(folders.installImages(), "gamma.toc.cue", {"tone:440:1"}).isEmpty());
    EXPECT_EQ(engine.DriveCount(), first + 4);
    EXPECT_EQ(engine.DriveInfoC(first + 3), "gamma.toc.cue");
}

TEST(EngineDrives, TableOfContentsOfAnImage) {
    TempDataFolders folders;
    DiscImageWriter w;
    ASSERT_FALSE(makeImage(folders.userImages(), "mixed.cue", {"tone:440:3", "silence:1.5", "noise:2", "data:2"}, &w)
                     .isEmpty());
    CdioEngine engine;
    const int drive = driveOf(engine, "mixed.cue");
    ASSERT_GE(drive, 0);
    ASSERT_TRUE(engine.SelectDrive(drive));
    ASSERT_TRUE(engine.DiscReady());
    EXPECT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    ASSERT_EQ(engine.TrackCount(), 4);
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(engine.TrackStart(t), w.trackStart(t)) << t;
        EXPECT_EQ(engine.TrackLength(t), w.tracks()[t - 1].sectors) << t;
        EXPECT_EQ(engine.IsAudioTrack(t), t != 4) << t;
    }
    EXPECT_EQ(engine.TrackLength(2), 113);  // 1.5 s rounds to 112.5 -> 113 sectors
    EXPECT_EQ(engine.FormatPosition(engine.TrackStart(2)), "0:03.00");
    EXPECT_EQ(engine.FormatPosition(engine.TrackLength(1)), "0:03.00");
    // Out of range tracks.
    EXPECT_EQ(engine.TrackStart(0), 0);
    EXPECT_EQ(engine.TrackLength(5), 0);
    EXPECT_FALSE(engine.IsAudioTrack(5));

    const QString id = engine.DiscId();
    EXPECT_EQ(id.size(), 8);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(id, libcddbId(engine));
    EXPECT_EQ(engine.MaxSpeed(), 0);
    engine.SetSpeed(4);  // no effect on an image, no crash
    EXPECT_EQ(engine.PlayPosition(), 0);
    EXPECT_EQ(engine.PlayingTrack(), 0);
}

TEST(EngineDrives, Mode1_2048DataTrackIsListedAsData) {
    TempDataFolders folders;
    DiscImageWriter w;
    ASSERT_FALSE(makeImage(folders.userImages(), "iso.cue", {"tone:440:2", "tone:880:2", "data2048:2"}, &w).isEmpty());
    QFile cue(QDir(folders.userImages()).filePath("iso.cue"));
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cue.readAll().contains("TRACK 03 MODE1/2048"));
    CdioEngine engine;
    ASSERT_TRUE(engine.SelectDrive(driveOf(engine, "iso.cue")));
    ASSERT_TRUE(engine.DiscReady());
    ASSERT_EQ(engine.TrackCount(), 3);
    EXPECT_TRUE(engine.IsAudioTrack(1));
    EXPECT_TRUE(engine.IsAudioTrack(2));
    EXPECT_FALSE(engine.IsAudioTrack(3));
    EXPECT_EQ(engine.TrackStart(3), w.trackStart(3));
    EXPECT_EQ(engine.TrackLength(1), 150);
    EXPECT_EQ(engine.TrackLength(2), 150);
}

TEST(EngineDrives, NoDiscWithoutSelection) {
    TempDataFolders folders;
    CdioEngine engine;
    EXPECT_FALSE(engine.DiscReady());
    EXPECT_EQ(engine.DiscId(), "");
    EXPECT_EQ(engine.TrackCount(), 0);
    EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
    engine.Eject();
    engine.CloseTray();
}

TEST(EngineDrives, VirtualTrayEjectAndClose) {
    TempDataFolders folders;
    ASSERT_FALSE(makeImage(folders.userImages(), "a.cue", {"tone:440:1", "tone:660:1"}).isEmpty());
    CdioEngine engine;
    const int drive = driveOf(engine, "a.cue");
    ASSERT_TRUE(engine.SelectDrive(drive));
    ASSERT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    const QString id = engine.DiscId();

    engine.Eject();
    EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
    EXPECT_FALSE(engine.DiscReady());
    EXPECT_EQ(engine.DiscId(), "");
    EXPECT_EQ(engine.TrackCount(), 0);
    // The tray stays open across a new selection of the same drive.
    ASSERT_TRUE(engine.SelectDrive(drive));
    EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
    EXPECT_FALSE(engine.DiscReady());

    engine.CloseTray();
    EXPECT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    ASSERT_TRUE(engine.DiscReady());
    EXPECT_EQ(engine.TrackCount(), 2);
    EXPECT_EQ(engine.DiscId(), id);
}

TEST(EngineDrives, ImageRemovedAndRestored) {
    TempDataFolders folders;
    const QString cue = makeImage(folders.userImages(), "r.cue", {"tone:440:1", "tone:660:1"});
    ASSERT_FALSE(cue.isEmpty());
    const QString bin = QDir(folders.userImages()).filePath("r.bin");
    CdioEngine engine;
    ASSERT_TRUE(engine.SelectDrive(driveOf(engine, "r.cue")));
    ASSERT_EQ(engine.DriveState(), DriveStatus::DiscIdle);

    // The cue renamed away and back.
    ASSERT_TRUE(QFile::rename(cue, cue + ".away"));
    EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
    EXPECT_FALSE(engine.DiscReady());
    ASSERT_TRUE(QFile::rename(cue + ".away", cue));
    EXPECT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    EXPECT_TRUE(engine.DiscReady());
    EXPECT_EQ(engine.TrackCount(), 2);

    // The BIN deleted, then written again with other tracks: the TOC is read anew.
    ASSERT_TRUE(QFile::remove(bin));
    EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
    ASSERT_FALSE(makeImage(folders.userImages(), "r.cue", {"tone:440:1", "tone:660:1", "tone:880:2"}).isEmpty());
    EXPECT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    ASSERT_TRUE(engine.DiscReady());
    EXPECT_EQ(engine.TrackCount(), 3);
}

TEST(EngineDrives, BrokenImagesReadAsNoDisc) {
    TempDataFolders folders;
    const QString dir = folders.userImages();
    // A cue whose BIN is missing.
    ASSERT_FALSE(makeImage(dir, "nobin.cue", {"tone:440:1"}).isEmpty());
    QFile::remove(QDir(dir).filePath("nobin.bin"));
    // A BIN cut in the middle of a sector, and one cut to nothing.
    ASSERT_FALSE(makeImage(dir, "cut.cue", {"tone:440:2", "tone:550:2"}).isEmpty());
    QFile::resize(QDir(dir).filePath("cut.bin"), 2352 * 200 + 1000);
    ASSERT_FALSE(makeImage(dir, "empty.cue", {"tone:440:2", "tone:550:2"}).isEmpty());
    QFile::resize(QDir(dir).filePath("empty.bin"), 0);
    // A BIN cut before the last track starts.
    ASSERT_FALSE(makeImage(dir, "short.cue", {"tone:440:2", "tone:550:2"}).isEmpty());
    QFile::resize(QDir(dir).filePath("short.bin"), 2352 * 100);
    // Garbage, an empty cue, a cue cut in half, and a binary .nrg / .toc.
    auto writeFile = [&](const QString& name, const QByteArray& content) {
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    writeFile("garbage.cue", "this is not a cue sheet\n\x01\x02\x03\n");
    writeFile("zero.cue", "");
    writeFile("half.cue", "FILE \"cut.bin\" BIN");
    writeFile("tracks.cue", "FILE \"cut.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 99:99:99\n  TRACK 02 AUDIO\n"
                            "    INDEX 01 00:00:00\n");
    QByteArray noise(5000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>(i * 31 + 7);
    writeFile("random.nrg", noise);
    writeFile("random.toc", noise);
    writeFile("nothing.nrg", "");

    CdioEngine engine;
    const int first = firstImage(engine);
    const int count = engine.DriveCount();
    ASSERT_EQ(count - first, 11);
    for (int i = first; i < count; ++i) {
        SCOPED_TRACE(engine.DriveInfoC(i).toStdString());
        ASSERT_TRUE(engine.SelectDrive(i));
        EXPECT_FALSE(engine.DiscReady());
        EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
        EXPECT_EQ(engine.DiscId(), "");
        EXPECT_EQ(engine.TrackCount(), 0);
        EXPECT_FALSE(engine.QueueTrack(1, QDir(folders.scratch()).filePath("x.wav"), 1));
        EXPECT_FALSE(engine.StartExtraction());
    }
}

TEST(EngineDrives, SelectImageOpensOneFile) {
    TempDataFolders folders;
    DiscImageWriter w;
    const QString cue = makeImage(folders.scratch(), "loose.cue", {"tone:440:1", "data:1"}, &w);
    CdioEngine engine;
    EXPECT_EQ(driveOf(engine, "loose.cue"), -1);
    ASSERT_TRUE(engine.SelectImage(cue));
    EXPECT_EQ(engine.CurrentSource(), QFileInfo(cue).absoluteFilePath());
    ASSERT_TRUE(engine.DiscReady());
    EXPECT_EQ(engine.TrackCount(), 2);
    EXPECT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    EXPECT_FALSE(engine.SelectImage(QDir(folders.scratch()).filePath("none.cue")));
    EXPECT_FALSE(engine.SelectImage(QDir(folders.scratch()).filePath("loose.bin")));
}

TEST(EngineDrives, DriveStatePollIsCheap) {
    TempDataFolders folders;
    ASSERT_FALSE(makeImage(folders.userImages(), "p.cue", {"tone:440:1"}).isEmpty());
    CdioEngine engine;
    ASSERT_TRUE(engine.SelectDrive(driveOf(engine, "p.cue")));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    EXPECT_LT(timer.elapsed(), 1000);  // well under a millisecond a poll
}

TEST(EngineDrives, MalformedNeroImagesReadAsNoDisc) {
    TempDataFolders folders;
    DiscImageWriter w;
    w.addTone(440, 1);
    const QByteArray pcm = trackPcmBytes(w, 1);
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(folders.userImages()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // A sound one-track image lists, also with CD-Text that says nothing
    // (packs of no known kind, or none at all).
    put("a-good.nrg", nrgImage(pcm, {75}));
    put("b-cdtext-unknown.nrg", nrgImage(pcm, {75}, nrgChunk("CDTX", QByteArray(36, 'x'))));
    put("c-cdtext-empty.nrg", nrgImage(pcm, {75}, nrgChunk("CDTX", {})));
    // Tables that once made the program crash, abort or allocate wildly.
    QByteArray hugeOffset = nrgImage(pcm, {75});
    hugeOffset.replace(hugeOffset.size() - 8, 8, QByteArray::fromHex("7fffffffffffff00"));
    put("d-offset.nrg", hugeOffset);
    put("e-notracks.nrg", nrgImage(pcm, {}, {}, nrgChunk("SINF", QByteArray(4, '\0')) + nrgChunk("END!", {})));
    put("f-cuex-odd.nrg", nrgImage(pcm, {}, {}, nrgChunk("CUEX", QByteArray::fromHex("41000000ffffff6a41011000000000004101100000000000")) +
                                              nrgChunk("END!", {})));
    put("g-chunk-overrun.nrg", nrgImage(pcm, {}, {}, nrgChunk("ETNF", QByteArray(20, '\0')).left(20)));
    put("h-dao-short.nrg", nrgImage(pcm, {75}, nrgChunk("DAOX", QByteArray(10, '\0'))));
    put("i-two-tables.nrg", nrgImage(pcm, {75}, nrgChunk("ETN2", QByteArray())));

    CdioEngine engine;
    const int first = firstImage(engine);
    ASSERT_EQ(engine.DriveCount() - first, 9);
    for (int i = first; i < first + 3; ++i) {
        SCOPED_TRACE(engine.DriveInfoC(i).toStdString());
        ASSERT_TRUE(engine.SelectDrive(i));
        ASSERT_TRUE(engine.DiscReady());
        EXPECT_EQ(engine.TrackCount(), 1);
        EXPECT_EQ(engine.TrackLength(1), 75);
        EXPECT_TRUE(engine.IsAudioTrack(1));
        EXPECT_EQ(engine.DiscCdText(), (CdText{"", "", {""}}));
    }
    for (int i = first + 3; i < engine.DriveCount(); ++i) {
        SCOPED_TRACE(engine.DriveInfoC(i).toStdString());
        ASSERT_TRUE(engine.SelectDrive(i));
        EXPECT_FALSE(engine.DiscReady());
        EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
    }
}

TEST(EngineDrives, UnreadableImagesAreDrivesWithNoDiscThatSayWhy) {
    TempDataFolders folders;
    const QDir dir(folders.userImages());
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put("x", QByteArray(2352 * 10, '\0'));
    put("a-three-lines.toc", "CD_DA\nTRACK\nFILE \"x\" 0\n");
    put("b-shadow.toc", "CD_DA\nTRACK AUDIO\nFILE \"../../../../etc/shadow\" 0\n");
    put("c-missing.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    ASSERT_FALSE(makeImage(folders.userImages(), "d-good.cue", {"tone:440:1"}).isEmpty());

    CdioEngine engine;
    const int first = firstImage(engine);
    ASSERT_EQ(engine.DriveCount() - first, 4);
    const QString reasons[] = {"line 3: unknown track mode \"FILE\"",
                               "line 3: \"../../../../etc/shadow\" lies outside the image's folder",
                               "\"gone.bin\" does not exist"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(engine.DriveInfoC(first + i).toStdString());
        ASSERT_TRUE(engine.SelectDrive(first + i));
        EXPECT_FALSE(engine.DiscReady());
        EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
        EXPECT_EQ(engine.TrackCount(), 0);
        EXPECT_EQ(engine.NoDiscReason(), reasons[i]);
        engine.PlayTrack(1);  // nothing to play, nothing to crash
        EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
        // With the tray open there is no disc to find fault with.
        engine.Eject();
        EXPECT_EQ(engine.NoDiscReason(), "");
        engine.CloseTray();
    }
    ASSERT_TRUE(engine.SelectDrive(first + 3));
    EXPECT_TRUE(engine.DiscReady());
    EXPECT_EQ(engine.NoDiscReason(), "");
    EXPECT_EQ(engine.TrackCount(), 1);
}

TEST(EngineDrives, AFileTheImageMissedIsNoticedWhenItComes) {
    TempDataFolders folders;
    const QString cue = makeImage(folders.userImages(), "late.cue", {"tone:440:1", "tone:550:1"});
    ASSERT_FALSE(cue.isEmpty());
    const QString bin = QDir(folders.userImages()).filePath("late.bin");
    ASSERT_TRUE(QFile::rename(bin, bin + ".part"));
    CdioEngine engine;
    ASSERT_TRUE(engine.SelectImage(cue));
    EXPECT_EQ(engine.DriveState(), DriveStatus::NoDisc);
    EXPECT_EQ(engine.NoDiscReason(), "\"late.bin\" does not exist");
    ASSERT_TRUE(QFile::rename(bin + ".part", bin));
    EXPECT_EQ(engine.DriveState(), DriveStatus::DiscIdle);
    EXPECT_EQ(engine.TrackCount(), 2);
    EXPECT_EQ(engine.NoDiscReason(), "");
}

TEST(EngineDrives, CdTextOfTheSheetComesWithTheDisc) {
    TempDataFolders folders;
    QString error;
    const QString sheet = ImageTest::UserAlbum::write(folders.userImages(), ImageTest::UserAlbum::Layout::Flac, &error);
    ASSERT_FALSE(sheet.isEmpty()) << error.toStdString();
    CdioEngine engine;
    ASSERT_TRUE(engine.SelectImage(sheet));
    ASSERT_TRUE(engine.DiscReady());
    const CdText text = engine.DiscCdText();
    EXPECT_EQ(text.performer, ImageTest::UserAlbum::performer());
    EXPECT_EQ(text.title, ImageTest::UserAlbum::title());
    EXPECT_EQ(text.trackTitles, ImageTest::UserAlbum::trackTitles());
    engine.Eject();
    EXPECT_EQ(engine.DiscCdText(), CdText());
}
