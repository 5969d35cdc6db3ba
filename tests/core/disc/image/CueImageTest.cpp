// CUE sheets as users keep them: read through libcue from the files their
// FILE lines name, laid out as a drive would report the disc, and refused
// with a reason when they cannot be.
#include "support/ImageTestFiles.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <future>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ImageTest;

namespace {

// Three tracks of noise, 2.5 s, 1 s plus 100 frames, and 2 s.
struct Album {
    // Track 1 is 2 × 75 + 37 = 187 whole sectors, so track 2 starts at sector 187 (00:02:37).
    // Every track is a whole number of sectors, so the sectors fill the file with nothing left
    // over.
    Pcm track1 = noise(75 * 2 * kFramesPerSector + 37 * kFramesPerSector, 1);
    Pcm track2 = noise(75 * kFramesPerSector, 2);
    Pcm track3 = noise(150 * kFramesPerSector, 3);
    // The three tracks back to back, as one BINARY or audio file holds them. Sector 187 of it is
    // the first sample of track 2.
    Pcm all() const { return concat({track1, track2, track3}); }
    // Sector addresses the layout must come out at: 187, then 187 + 75 = 262, then 262 + 150 = 412
    // for the lead-out.
    static constexpr long start2 = 187, start3 = 262, leadOut = 412;
    // Index lines shared by the sheets that name a single file. Track 1 starts at the file's
    // start, and the later tracks at start2 and start3 written as mm:ss:ff through msf, so 187
    // becomes 00:02:37. Callers put their own FILE line first.
    static QString indexLines() {
        return QStringLiteral("  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 %1\n"
                              "  TRACK 03 AUDIO\n    INDEX 01 %2\n")
            .arg(msf(start2), msf(start3));
    }
};

// Checks the track table a drive would report for the album: the starts, lengths that run to the
// next start or to the lead-out, and a disc ID computed from those same offsets. A different ID
// therefore means a different table.
void expectAlbumLayout(const ImageDisc& disc) {
    // ASSERT stops here on a wrong count, so the indexing into tracks() below never goes past the
    // end.
    ASSERT_EQ(disc.tracks().size(), 3u);
    EXPECT_EQ(startsOf(disc), (std::vector<long>{0, Album::start2, Album::start3}));
    EXPECT_EQ(disc.tracks()[0].length, Album::start2);
    EXPECT_EQ(disc.tracks()[2].length, Album::leadOut - Album::start3);
    EXPECT_EQ(disc.leadOut(), Album::leadOut);
    EXPECT_EQ(disc.discId(), discIdFromOffsets({0, Album::start2, Album::start3}, Album::leadOut));
}

// Compares each track's audio with its stretch of expected, measured in frames from the sector
// numbers. Track 2 covers 75 sectors from frame 187 × kFramesPerSector on.
void expectAlbumAudio(const ImageDisc& disc, const Pcm& expected) {
    const Album album;
    EXPECT_EQ(compare(readTrack(disc, 1), slice(expected, 0, Album::start2 * kFramesPerSector)), "same");
    EXPECT_EQ(compare(readTrack(disc, 2), slice(expected, Album::start2 * kFramesPerSector, 75 * kFramesPerSector)),
              "same");
    EXPECT_EQ(compare(readTrack(disc, 3), slice(expected, Album::start3 * kFramesPerSector, 150 * kFramesPerSector)),
              "same");
}

// The BINARY file's name shares nothing with the sheet's, so the image must follow the FILE line
// rather than look for a file named after the sheet.
TEST(CueImage, SheetNamingABinOfAnotherNameIsRead) {
    Scratch dir;
    const Album album;
    dir.write("CDImage.bin", littleEndian(album.all()));
    const QString cue = dir.write("album.cue", ("FILE \"CDImage.bin\" BINARY\n" + Album::indexLines()).toUtf8());
    const Opened opened = open(cue);
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    expectAlbumLayout(*opened.disc);
    expectAlbumAudio(*opened.disc, album.all());
    // files() must list the canonical path of each file the sheet uses, which the check builds
    // through QFileInfo.
    EXPECT_TRUE(opened.disc->files().contains(QFileInfo(dir.path("CDImage.bin")).canonicalFilePath()));
}

// The sheet's extension is upper case and its FILE line ends in CR LF; both must still be read.
TEST(CueImage, UpperCaseSheetBesideItsBinIsRead) {
    Scratch dir;
    const Album album;
    dir.write("disc.bin", littleEndian(album.all()));
    const Opened opened = open(dir.write("disc.CUE", ("FILE \"disc.bin\" BINARY\r\n" + Album::indexLines()).toUtf8()));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    EXPECT_EQ(opened.disc->kind(), ImageDisc::Kind::Cue);
    expectAlbumAudio(*opened.disc, album.all());
}

// Tracks are read by their place on the disc, so readTrack asks for track 1 even though the sheet
// numbers it 99.
TEST(CueImage, FirstTrackNumbered99IsTheDiscsOnlyTrack) {
    Scratch dir;
    const Pcm pcm = noise(75 * kFramesPerSector, 9);
    dir.write("a.bin", littleEndian(pcm));
    const Opened opened = open(dir.write("late.cue", "FILE \"a.bin\" BINARY\nTRACK 99 AUDIO\nINDEX 01 00:00:00\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    ASSERT_EQ(opened.disc->tracks().size(), 1u);
    EXPECT_EQ(compare(readTrack(*opened.disc, 1), pcm), "same");
    // A sheet cannot go on past track 99.
    EXPECT_FALSE(open(dir.write("over.cue", "FILE \"a.bin\" BINARY\nTRACK 99 AUDIO\nINDEX 01 00:00:00\n"
                                            "TRACK 100 AUDIO\nINDEX 01 00:00:30\n"))
                     .disc);
}

// Each pass rewrites album.cue with a different FILE line, so one sheet name serves all three
// cases. The two audio files hold the same samples the BINARY tests use.
TEST(CueImage, WaveAndFlacAlbumsReadBitExactly) {
    Scratch dir;
    const Album album;
    QString error;
    // writeWithSox and writeFlac report a failure through error, which the ASSERT prints.
    ASSERT_TRUE(writeWithSox(album.all(), dir.path("album.wav"), {}, &error)) << error.toStdString();
    ASSERT_TRUE(writeFlac(album.all(), dir.path("album.flac"), &error)) << error.toStdString();
    // WAVE for a FLAC file is what many rippers write; the content decides.
    for (const QString& file : {QStringLiteral("album.wav\" WAVE"), QStringLiteral("album.flac\" WAVE"),
                                QStringLiteral("album.flac\" FLAC")}) {
        SCOPED_TRACE(file.toStdString());
        // The loop's string holds the file name, the closing quote, a space and the type, so it
        // completes the FILE line by itself.
        const Opened opened = open(dir.write("album.cue", ("FILE \"" + file + "\n" + Album::indexLines()).toUtf8()));
        ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
        expectAlbumLayout(*opened.disc);
        // The last sector is filled up with silence.
        expectAlbumAudio(*opened.disc, padded(album.all()));
    }
}

// In sectors: one ends at 100, the 30-sector gap takes the disc to 130, and two adds 80 for a
// lead-out of 210.
TEST(CueImage, OneFilePerTrackWithGapsAppendedLaysOutLikeOneFile) {
    // Track 2's INDEX 00 lies at the end of track 1's file (a "gaps appended"
    // rip); the disc is the same as one file with the gap in the middle.
    Scratch dir;
    const Pcm one = noise(100 * kFramesPerSector, 1), gap = noise(30 * kFramesPerSector, 2);
    const Pcm two = noise(80 * kFramesPerSector, 3);
    QString error;
    ASSERT_TRUE(writeWithSox(concat({one, gap}), dir.path("01.wav"), {}, &error)) << error.toStdString();
    ASSERT_TRUE(writeWithSox(two, dir.path("02.wav"), {}, &error)) << error.toStdString();
    dir.write("one.bin", littleEndian(concat({one, gap, two})));
    // INDEX 00 00:01:25 is 75 + 25 = 100 sectors into 01.wav, just after one. Track 2's INDEX 01
    // is the start of 02.wav, which follows the 130 sectors of 01.wav.
    const Opened split = open(dir.write("split.cue", "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                     "  TRACK 02 AUDIO\n    INDEX 00 00:01:25\n"
                                                     "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n"));
    // The same disc as one file: INDEX 00 at 100 and INDEX 01 at 00:01:55, which is 75 + 55 = 130.
    const Opened whole = open(dir.write("whole.cue", "FILE \"one.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                     "  TRACK 02 AUDIO\n    INDEX 00 00:01:25\n    INDEX 01 00:01:55\n"));
    ASSERT_TRUE(split.disc) << split.reason.toStdString();
    ASSERT_TRUE(whole.disc) << whole.reason.toStdString();
    // Both images must pass the same checks. Reading track 1 gives one and the gap together, since
    // the gap belongs to the track before.
    for (const ImageDisc* disc : {&*split.disc, &*whole.disc}) {
        EXPECT_EQ(startsOf(*disc), (std::vector<long>{0, 130}));
        EXPECT_EQ(disc->tracks()[1].pregap, 30);
        EXPECT_EQ(disc->leadOut(), 210);
        EXPECT_EQ(compare(readTrack(*disc, 1), concat({one, gap})), "same");
        EXPECT_EQ(compare(readTrack(*disc, 2), two), "same");
    }
    // Equal disc IDs show that the two layouts agree to the sector.
    EXPECT_EQ(split.disc->discId(), whole.disc->discId());
}

// MOTOROLA marks a file of big-endian samples. Reading it must swap the bytes back to give the
// same PCM as the little-endian tests.
TEST(CueImage, MotorolaFilesHoldBigEndianSamples) {
    Scratch dir;
    const Pcm pcm = noise(75 * kFramesPerSector, 4);
    dir.write("big.bin", bigEndian(pcm));
    const Opened opened = open(dir.write("big.cue", "FILE \"big.bin\" MOTOROLA\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    EXPECT_EQ(compare(readTrack(*opened.disc, 1), pcm), "same");
}

// PREGAP and POSTGAP add sectors that no file holds. Track 1's 60 sectors, its 10-sector POSTGAP
// and track 2's 150-sector PREGAP put track 2 at 220, and its 90 sectors end at 310. INDEX 01
// 00:00:60 is sector 60 of the file, right after one.
TEST(CueImage, PregapAndPostgapAreSilenceThatNoFileHolds) {
    Scratch dir;
    const Pcm one = noise(60 * kFramesPerSector, 5), two = noise(90 * kFramesPerSector, 6);
    dir.write("a.bin", littleEndian(concat({one, two})));
    const Opened opened = open(dir.write("gaps.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                                     "POSTGAP 00:00:10\nTRACK 02 AUDIO\nPREGAP 00:02:00\n"
                                                     "INDEX 01 00:00:60\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const ImageDisc& disc = *opened.disc;
    EXPECT_EQ(startsOf(disc), (std::vector<long>{0, 60 + 10 + 150}));
    EXPECT_EQ(disc.tracks()[1].pregap, 150);
    EXPECT_EQ(disc.leadOut(), 60 + 10 + 150 + 90);
    // Track 1 reads as one followed by 10 + 150 = 160 sectors of silence: the postgap and the
    // pregap after it.
    EXPECT_EQ(compare(readTrack(disc, 1), concat({one, silence(160 * kFramesPerSector)})), "same");
    EXPECT_EQ(compare(readTrack(disc, 2), two), "same");
    EXPECT_EQ(disc.discId(), discIdFromOffsets({0, 220}, 310));
}

// Track 1's INDEX 01 is at sector 33. Track 2's INDEX 00 is at 75 + 50 = 125 and its INDEX 01 at
// 150. INDEX 02 at 225 moves no start.
TEST(CueImage, IndexZeroStartsTheGapAndIndexOneTheTrack) {
    Scratch dir;
    const Pcm pcm = noise(300 * kFramesPerSector, 7);
    dir.write("a.bin", littleEndian(pcm));
    const Opened opened = open(dir.write("idx.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n"
                                                    "INDEX 01 00:00:33\nTRACK 02 AUDIO\nINDEX 00 00:01:50\n"
                                                    "INDEX 01 00:02:00\nINDEX 02 00:03:00\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const ImageDisc& disc = *opened.disc;
    // A drive reports index 01; the gap before it belongs to the track before.
    EXPECT_EQ(startsOf(disc), (std::vector<long>{33, 150}));
    // Pregaps: 33 − 0 = 33 for track 1, and 150 − 125 = 25 for track 2.
    EXPECT_EQ(disc.tracks()[0].pregap, 33);
    EXPECT_EQ(disc.tracks()[1].pregap, 25);
    EXPECT_EQ(disc.tracks()[0].length, 150 - 33);
    // Track 1 covers sectors 33 to 149, which is 117 sectors. Its audio includes track 2's gap
    // from sector 125 on.
    EXPECT_EQ(compare(readTrack(disc, 1), slice(pcm, 33 * kFramesPerSector, 117 * kFramesPerSector)), "same");
    // The 33 sectors before track 1 belong to no track, yet readSectors still gives the file's
    // audio for them.
    EXPECT_EQ(compare(readSectors(disc, 0, 33), slice(pcm, 0, 33 * kFramesPerSector)), "same");
}

// The file holds 100 audio sectors, then 50 raw 2352-byte data sectors, then 40 sectors of 2048
// bytes. Track 3's INDEX 01 at 00:02:00 is sector 150, right after the 2352-byte sectors, and its
// 40 sectors end the disc at 190.
TEST(CueImage, DataTrackIsDataAndNeverReadAsAudio) {
    Scratch dir;
    const Pcm audio = noise(100 * kFramesPerSector, 8);
    dir.write("mixed.bin", littleEndian(audio) + QByteArray(50 * kSectorBytes, '\x5a') + QByteArray(40 * 2048, '\x11'));
    const Opened opened = open(dir.write("mixed.cue", "FILE \"mixed.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                                      "TRACK 02 MODE1/2352\nINDEX 00 00:01:25\nINDEX 01 00:01:27\n"
                                                      "TRACK 03 MODE1/2048\nINDEX 01 00:02:00\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const ImageDisc& disc = *opened.disc;
    ASSERT_EQ(disc.tracks().size(), 3u);
    EXPECT_TRUE(disc.tracks()[0].audio);
    EXPECT_FALSE(disc.tracks()[1].audio);
    EXPECT_FALSE(disc.tracks()[2].audio);
    // Track 2 starts at its INDEX 01, 00:01:27 = 102, not at its INDEX 00 at 100.
    EXPECT_EQ(startsOf(disc), (std::vector<long>{0, 102, 150}));
    EXPECT_EQ(disc.leadOut(), 190);
    // The audio track ends where the data track's own sectors begin.
    EXPECT_EQ(disc.tracks()[0].length, 100);
    EXPECT_EQ(compare(readTrack(disc, 1), audio), "same");
    // A read fails when any sector it asks for is not audio. Sector 99 plus 2 reaches sector 100,
    // and sectors 102 and 150 belong to the data tracks.
    EXPECT_TRUE(readSectors(disc, 99, 2).empty());
    EXPECT_TRUE(readSectors(disc, 102, 1).empty());
    EXPECT_TRUE(readSectors(disc, 150, 1).empty());
}

// The sheet starts with a UTF-8 byte order mark. The disc performer is in UTF-8, but track 2's
// title holds a lone Latin-1 byte, and both must decode to the intended text.
TEST(CueImage, CdTextBecomesTitles) {
    Scratch dir;
    dir.write("a.bin", QByteArray(150 * kSectorBytes, '\0'));
    const Opened opened =
        open(dir.write("text.cue", "\xEF\xBB\xBFREM GENRE Test\nPERFORMER \"Die \xC3\x84rzte\"\nTITLE \"Le Disque\"\n"
                                   "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"Ouverture\"\n"
                                   "    PERFORMER Solo\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                                   "    TITLE \"Caf\xE9 Latin-1\"\n    INDEX 01 00:01:00\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const ImageDisc& disc = *opened.disc;
    EXPECT_EQ(disc.performer(), QStringLiteral("Die \u00C4rzte"));
    EXPECT_EQ(disc.title(), "Le Disque");
    EXPECT_EQ(disc.tracks()[0].title, "Ouverture");
    EXPECT_EQ(disc.tracks()[0].performer, "Solo");
    EXPECT_EQ(disc.tracks()[1].title, QStringLiteral("Caf\u00E9 Latin-1"));
    // Track 2 has no PERFORMER of its own and must not take the disc's.
    EXPECT_EQ(disc.tracks()[1].performer, "");
}

// Runs `open` with stderr sent to a file; what was written there.
QByteArray stderrOf(const Scratch& dir, const std::function<void()>& open) {
    const QString path = dir.path("stderr.txt");
    // A copy of the real stderr, so it can be put back after open has run.
    const int saved = ::dup(2);
    // O_TRUNC empties any file left by an earlier call, so only this call's output is read back.
    const int file = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    // Anything open writes to fd 2, whether from this code or from a library, now lands in the
    // file.
    open();
    ::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    // If the file cannot be read, the fallback text is not empty, so a test comparing the result
    // with an empty array fails.
    QFile written(path);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("cannot read stderr");
}

// rich uses REM, CATALOG, FLAGS, ISRC, a single-quoted TITLE and a POSTGAP after the last INDEX;
// it must be accepted with nothing printed. junk and mp3 must be refused, also silently.
TEST(CueImage, OpeningPrintsNothing) {
    // libcue prints its complaints to stderr, and so does libsndfile's MPEG
    // decoder when it is handed bytes that are no audio; there they would mix
    // with the command line's output.
    Scratch dir;
    dir.write("a.bin", QByteArray(300 * kSectorBytes, '\0'));
    dir.write("b.bin", QByteArray(100 * kSectorBytes, '\0'));
    // 20000 zero bytes then 20000 0xFF bytes under a .wav name, with no WAVE header at all.
    dir.write("junk.wav", QByteArray(20000, '\0') + QByteArray(20000, '\xff'));
    QString error;
    ASSERT_TRUE(writeWithSox(noise(44100, 1), dir.path("song.mp3"), {}, &error)) << error.toStdString();
    Opened rich, junk, mp3;
    // The lambda captures by reference, so the three Opened values are filled in here and checked
    // after stderr is restored.
    const QByteArray printed = stderrOf(dir, [&] {
        rich = open(dir.write(
            "rich.cue", "REM DATE 1999\nREM COMMENT \"UPDATE\"\nCATALOG 0123456789012\nPERFORMER Someone\n"
                        "TITLE \"A Title\"\nFILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    FLAGS DCP PRE\n"
                        "    ISRC ABCDE1234567\n    TITLE 'Single quoted'\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                        "    INDEX 00 00:02:00\nFILE \"b.bin\" BINARY\n    INDEX 01 00:00:00\n    POSTGAP 00:00:10\n"));
        junk = open(dir.write("junk.cue", "FILE \"junk.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
        mp3 = open(dir.write("mp3.cue", "FILE \"song.mp3\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    });
    // Nothing at all may reach stderr from any of the three opens.
    EXPECT_EQ(printed, QByteArray());
    ASSERT_TRUE(rich.disc) << rich.reason.toStdString();
    EXPECT_EQ(rich.disc->tracks()[0].title, "Single quoted");
    EXPECT_TRUE(junk.reason.contains("not a WAVE, AIFF or FLAC file")) << junk.reason.toStdString();
    // An MP3 file is refused like junk, with a reason that names only WAVE, AIFF and FLAC.
    EXPECT_TRUE(mp3.reason.contains("not a WAVE, AIFF or FLAC file")) << mp3.reason.toStdString();
}

// Each file differs from CD audio in one way: sample rate, channel count, sample size, sample
// encoding, or not being audio at all. Each must be refused with the file's name in the reason.
TEST(CueImage, AudioThatIsNotCdAudioIsRefused) {
    Scratch dir;
    const Pcm pcm = noise(44100, 10);
    QString error;
    ASSERT_TRUE(writeWithSox(pcm, dir.path("48k.wav"), {"-r", "48000"}, &error)) << error.toStdString();
    ASSERT_TRUE(writeWithSox(pcm, dir.path("mono.wav"), {"-c", "1"}, &error)) << error.toStdString();
    ASSERT_TRUE(writeWithSox(pcm, dir.path("24bit.flac"), {"-b", "24"}, &error)) << error.toStdString();
    ASSERT_TRUE(writeWithSox(pcm, dir.path("float.wav"), {"-e", "floating-point", "-b", "32"}, &error))
        << error.toStdString();
    dir.write("text.wav", "not audio at all");
    for (const char* file : {"48k.wav", "mono.wav", "24bit.flac", "float.wav", "text.wav"}) {
        SCOPED_TRACE(file);
        const Opened opened = open(dir.write(
            "bad.cue", QStringLiteral("FILE \"%1\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n").arg(file).toUtf8()));
        EXPECT_FALSE(opened.disc);
        EXPECT_TRUE(opened.reason.contains(file)) << opened.reason.toStdString();
    }
    // bad.cue still names text.wav from the last pass, whose bytes are no audio at all.
    EXPECT_TRUE(open(dir.path("bad.cue")).reason.contains("no audio file")) << open(dir.path("bad.cue")).reason.toStdString();
    const QString rate = open(dir.write("rate.cue", "FILE \"48k.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n")).reason;
    // The reason must state both what the file holds and what a CD needs.
    EXPECT_TRUE(rate.contains("48000 Hz") && rate.contains("44100 Hz stereo 16-bit")) << rate.toStdString();
}

// The sheet sits in images/, so only files under that folder may be read, judged after .. parts
// and symlinks are resolved. link.bin lies inside by name but points out. innerlink.bin's relative
// target is taken from the link's own folder and stays inside.
TEST(CueImage, NamedFilesMustStayInsideTheImagesFolder) {
    Scratch dir;
    const QString images = dir.makeFolder("images");
    dir.write("secret.bin", QByteArray(75 * kSectorBytes, '\x42'));
    dir.write("images/sub/inner.bin", QByteArray(75 * kSectorBytes, '\0'));
    ASSERT_EQ(::symlink(dir.path("secret.bin").toLocal8Bit().constData(),
                        QDir(images).filePath("link.bin").toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::symlink("sub/inner.bin", QDir(images).filePath("innerlink.bin").toLocal8Bit().constData()), 0);
    struct Case {
        QString name;
        bool readable;
    };
    // Refused: a plain .. escape, an absolute path outside, an escape through sub, a symlink out,
    // and a long run of .. parts. Read: a relative path and an absolute path to the same inner
    // file, and a symlink to it.
    const std::vector<Case> cases = {
        {"../secret.bin", false},
        {dir.path("secret.bin"), false},
        {"sub/../../secret.bin", false},
        {"link.bin", false},
        {"../../../../../../../../etc/passwd", false},
        {"sub/inner.bin", true},
        {QDir(images).filePath("sub/inner.bin"), true},
        {"innerlink.bin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString sheet = QStringLiteral("FILE \"%1\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n").arg(c.name);
        const Opened opened = open(dir.write("images/x.cue", sheet.toUtf8()));
        // readable decides both ways: refused names give no disc, and allowed names must open.
        EXPECT_EQ(bool(opened.disc), c.readable) << opened.reason.toStdString();
        if (!c.readable) {
            EXPECT_TRUE(opened.reason.contains("outside the image's folder")) << opened.reason.toStdString();
        }
    }
}

// Opening or reading a FIFO can block until a writer appears. Each case therefore runs on its own
// thread, and the test fails after 10 seconds instead of hanging.
TEST(CueImage, FifoFolderAndMissingFileAreRefusedWithoutWaiting) {
    Scratch dir;
    ASSERT_EQ(::mkfifo(dir.path("pipe.bin").toLocal8Bit().constData(), 0600), 0);
    dir.makeFolder("folder.bin");
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"pipe.bin", "is a FIFO"}, Case{"folder.bin", "is a folder"},
                          Case{"missing.bin", "does not exist"}}) {
        SCOPED_TRACE(c.name);
        const QString cue = dir.write("x.cue", QStringLiteral("FILE \"%1\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n")
                                                   .arg(QLatin1String(c.name))
                                                   .toUtf8());
        // cue is copied into the task, so the thread holds its own path.
        auto result = std::async(std::launch::async, [cue] { return open(cue); });
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "opening hangs";
        const Opened opened = result.get();
        EXPECT_FALSE(opened.disc);
        EXPECT_TRUE(opened.reason.contains(c.reason)) << opened.reason.toStdString();
    }
    // The image itself may be a FIFO named like a sheet.
    ASSERT_EQ(::mkfifo(dir.path("pipe.cue").toLocal8Bit().constData(), 0600), 0);
    // The same timeout guards opening the sheet path itself when that path is a FIFO.
    auto result = std::async(std::launch::async, [&dir] { return open(dir.path("pipe.cue")); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "opening hangs";
    EXPECT_TRUE(result.get().reason.contains("is a FIFO"));
}

// Each sheet overwrites bad.cue, must give no disc, and must give a reason holding the expected
// words, often with the line number of the fault.
TEST(CueImage, MalformedSheetsAreRefusedWithTheirLine) {
    Scratch dir;
    dir.write("a.bin", QByteArray(300 * kSectorBytes, '\0'));
    dir.write("cut.bin", QByteArray(200 * kSectorBytes + 1000, '\0'));
    const QByteArray head = "FILE \"a.bin\" BINARY\n";
    struct Case {
        QByteArray sheet;
        const char* reason;
    };
    // 00:60:00 has 60 seconds, and 99:99:99 has more frames than the 75 a second holds.
    // 1234567890:00:00 and -1:00:00 are out of range. 00:05:00 is 375 sectors, past the 300 in
    // a.bin. cut.bin ends 1000 bytes into a sector. The NUL case passes its length, 40, so the
    // zero byte stays in the sheet.
    const std::vector<Case> cases = {
        {"", "no TRACK"},
        {"this is not a cue sheet\n\x01\x02\n", "line 1"},
        {"file \"a.bin\" binary\ntrack 01 audio\nindex 01 00:00:00\n", "line 1: unknown command \"file\""},
        {head + "TRACK 01\nINDEX 01 00:00:00\n", "line 2: TRACK takes 2 value(s)"},
        {head + "TRACK 01 AUDIO\n", "line 2: the track has no INDEX 01"},
        {head + "TRACK 01 AUDIO\nINDEX 01 00:60:00\n", "line 3"},
        {head + "TRACK 01 AUDIO\nINDEX 01 99:99:99\n", "line 3"},
        {head + "TRACK 01 AUDIO\nINDEX 01 1234567890:00:00\n", "line 3"},
        {head + "TRACK 01 AUDIO\nINDEX 01 -1:00:00\n", "line 3"},
        {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: TRACK comes before any FILE"},
        {head + "TRACK 00 AUDIO\nINDEX 01 00:00:00\n", "line 2"},
        {head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:01:00\n", "line 4"},
        {head + "TRACK 01 CDG\nINDEX 01 00:00:00\n", "unknown track mode"},
        {"FILE \"a.bin\" WAV\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "unknown file type"},
        {head + "TRACK 01 AUDIO\nINDEX 02 00:00:00\n", "out of order"},
        {head + "TRACK 01 AUDIO\nPREGAP 00:02:00\nINDEX 00 00:00:00\nINDEX 01 00:01:00\n", "PREGAP"},
        {head + "TRACK 01 AUDIO\nINDEX 01 00:02:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n", "before the end"},
        {head + "TITLE Two Words\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 2: TITLE takes 1 value(s)"},
        {head + "TITLE \"open\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "quote is not closed"},
        {head + "TITLE \"C:\\\"\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 2: text in quotes ends with a backslash"},
        {head + "TITLE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 2"},
        {"FILE \"" + QByteArray(600, 'x') + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "longer than"},
        {head + "TRACK 01 AUDIO\nINDEX 01 00:05:00\n", "shorter than the sheet says"},
        {"FILE \"cut.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "whole sector"},
        {head + QByteArray("TRACK 01 AUDIO\nINDEX 01 00:00:00\0TRACK 02", 40), "control character"},
        {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nFILE \"cut.bin\" BINARY\nINDEX 01 00:00:00\n",
         "file of its own"},
        {head + head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 2: FILE follows a FILE that no TRACK uses"},
        {"ISRC ABCDE1234567\n" + head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: ISRC comes before any TRACK"},
    };
    for (const Case& c : cases) {
        // The trace keeps only 120 bytes, so the 600-byte file name does not flood the output.
        SCOPED_TRACE(c.sheet.left(120).toStdString());
        const Opened opened = open(dir.write("bad.cue", c.sheet));
        EXPECT_FALSE(opened.disc);
        EXPECT_TRUE(opened.reason.contains(QLatin1String(c.reason))) << opened.reason.toStdString();
    }
}

}  // namespace
