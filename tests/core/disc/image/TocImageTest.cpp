// cdrdao TOC files: read by the program's own strict reader; what cdrdao
// accepts is laid out as cdrdao would write it, anything else is refused.
#include "support/ImageTestFiles.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace ImageTest;

namespace {

TEST(TocImage, TrackWithoutModeIsRefusedWithAReason) {
    Scratch dir;
    // These are ten raw sectors of 2352 bytes each.
    dir.write("x", QByteArray(2352 * 10, '\0'));
    const Opened opened = open(dir.write("three.toc", "CD_DA\nTRACK\nFILE \"x\" 0\n"));
    EXPECT_FALSE(opened.disc);
    EXPECT_EQ(opened.reason, "line 3: unknown track mode \"FILE\"");
}

TEST(TocImage, FileOutsideTheFolderIsNeverRead) {
    Scratch dir;
    const Opened opened = open(dir.write("shadow.toc", "CD_DA\nTRACK AUDIO\nFILE \"../../../../etc/shadow\" 0\n"));
    EXPECT_FALSE(opened.disc);
    EXPECT_TRUE(opened.reason.startsWith("line 3: ")) << opened.reason.toStdString();
    EXPECT_TRUE(opened.reason.contains("../../../../etc/shadow")) << opened.reason.toStdString();
}

// TMPDIR points at an empty folder for one accepted open and one refused open. Afterwards the
// folder must still be empty, hidden entries included, so neither success nor refusal leaves
// anything behind.
TEST(TocImage, OpeningLeavesNoTemporaryFile) {
    Scratch dir;
    const QString tmp = dir.makeFolder("tmp");
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.toLocal8Bit());
    // This is 75 sectors of noise in the byte order that a plain FILE statement expects.
    dir.write("a.bin", bigEndian(noise(75 * kFramesPerSector, 1)));
    const bool good = bool(open(dir.write("good.toc", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0\n")).disc);
    const bool bad = bool(open(dir.write("bad.toc", "CD_DA\nTRACK\nFILE \"a.bin\" 0\n")).disc);
    // TMPDIR is restored before any check, so a failed expectation cannot leave later tests with
    // the scratch folder.
    qputenv("TMPDIR", saved);
    EXPECT_TRUE(good);
    EXPECT_FALSE(bad);
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// FILE reads raw samples big-endian. AUDIOFILE with SWAP reads them little-endian, so both tracks
// must come back equal to the noise they were made from.
TEST(TocImage, RawAudioIsBigEndianUnlessSwapped) {
    Scratch dir;
    const Pcm one = noise(75 * kFramesPerSector, 2), two = noise(60 * kFramesPerSector, 3);
    dir.write("big.raw", bigEndian(one));
    dir.write("little.raw", littleEndian(two));
    const Opened opened = open(dir.write("order.toc", "CD_DA\nTRACK AUDIO\nFILE \"big.raw\" 0\n"
                                                      "TRACK AUDIO\nAUDIOFILE \"little.raw\" SWAP 0\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    // Track 1 holds exactly 75 sectors, so track 2 starts at sector 75.
    EXPECT_EQ(startsOf(*opened.disc), (std::vector<long>{0, 75}));
    EXPECT_EQ(compare(readTrack(*opened.disc, 1), one), "same");
    EXPECT_EQ(compare(readTrack(*opened.disc, 2), two), "same");
}

TEST(TocImage, TracksAreTheirStatementsInOrderPaddedToWholeSectors) {
    // Track 1: 100 samples of silence, 1 s from the WAVE file, then samples
    // 1000..1999 of the raw file, padded; track 2: a 2-second pre-gap of
    // silence, then the raw file from 00:00:10 for 00:01:00 (75 sectors).
    Scratch dir;
    const Pcm wave = noise(44100, 4), raw = noise(44100 * 2, 5);
    QString error;
    // Making the WAVE file needs sox. Its error text is shown if that step fails.
    ASSERT_TRUE(writeWithSox(wave, dir.path("w.wav"), {}, &error)) << error.toStdString();
    dir.write("r.cdr", bigEndian(raw));
    const Opened opened = open(dir.write("parts.toc", "// made by hand\nCD_DA\nCATALOG \"0123456789012\"\n"
                                                      "TRACK AUDIO\nNO COPY\nPRE_EMPHASIS\nTWO_CHANNEL_AUDIO\n"
                                                      "ISRC \"DEXXX9800001\"\nSILENCE 100\nFILE \"w.wav\" 0 00:01:00\n"
                                                      "FILE \"r.cdr\" #4000 0 1000 // bytes 4000.., 1000 samples\n"
                                                      "TRACK AUDIO\nPREGAP 00:02:00\nFILE \"r.cdr\" 00:00:10 00:01:00\n"
                                                      "INDEX 00:00:30\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const ImageDisc& disc = *opened.disc;
    // Track 1's statements add up: 100 samples of silence, 44100 from the WAVE file, and 1000 from
    // the raw file. Rounding up to whole sectors gives sectors1.
    const long frames1 = 100 + 44100 + 1000;
    const long sectors1 = (frames1 + kFramesPerSector - 1) / kFramesPerSector;
    // PREGAP 00:02:00 is 2 × 75 = 150 sectors. Track 2's listed start is its index 1, after that
    // pre-gap.
    EXPECT_EQ(startsOf(disc), (std::vector<long>{0, sectors1 + 150}));
    EXPECT_EQ(disc.tracks()[1].pregap, 150);
    // Lead-out follows track 2's 00:01:00, which is 75 sectors.
    EXPECT_EQ(disc.leadOut(), sectors1 + 150 + 75);
    // The pre-gap silence is read as the tail of track 1, after the padding of track 1's own
    // statements.
    EXPECT_EQ(compare(readTrack(disc, 1),
                      concat({padded(concat({silence(100), wave, slice(raw, 1000, 1000)})), silence(150 * kFramesPerSector)})),
              "same");
    // 00:00:10 is 10 sectors into the raw file. INDEX 00:00:30 only marks a point and does not
    // change the samples read.
    EXPECT_EQ(compare(readTrack(disc, 2), slice(raw, 10 * kFramesPerSector, 75 * kFramesPerSector)), "same");
}

// DATAFILE bytes make 31 data sectors. ZERO 00:02:00 adds 150 sectors, so the audio track begins
// at 181, and START 00:00:20 moves its index 1 to 201.
TEST(TocImage, StartMarksIndexOneAndDataTracksAreData) {
    Scratch dir;
    const Pcm audio = noise(120 * kFramesPerSector, 6);
    dir.write("audio.cdr", bigEndian(audio));
    dir.write("data.iso", QByteArray(30 * 2048 + 100, '\x33'));
    const Opened opened = open(dir.write("mixed.toc", "CD_ROM\nTRACK MODE1\nDATAFILE \"data.iso\"\nZERO 00:02:00\n"
                                                      "TRACK AUDIO\nFILE \"audio.cdr\" 0\nSTART 00:00:20\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const ImageDisc& disc = *opened.disc;
    ASSERT_EQ(disc.tracks().size(), 2u);
    EXPECT_FALSE(disc.tracks()[0].audio);
    EXPECT_TRUE(disc.tracks()[1].audio);
    // 30 sectors and 100 bytes of data make 31 sectors, then 150 of zeros.
    EXPECT_EQ(startsOf(disc), (std::vector<long>{0, 181 + 20}));
    // Lead-out is 181 plus the 120 sectors of the audio file. The 20 sectors before START count in
    // the pre-gap, not as extra length.
    EXPECT_EQ(disc.leadOut(), 181 + 120);
    EXPECT_EQ(compare(readTrack(disc, 2), slice(audio, 20 * kFramesPerSector, 100 * kFramesPerSector)), "same");
    // The 20 sectors before START are still on the disc at 181 and hold the audio file's first 20
    // sectors.
    EXPECT_EQ(compare(readSectors(disc, 181, 20), slice(audio, 0, 20 * kFramesPerSector)), "same");
    // A data sector yields no audio samples.
    EXPECT_TRUE(readSectors(disc, 0, 1).empty());
    // The disc ID uses index-1 starts (0 and 201) and lead-out 301, so it must match an ID built
    // from those numbers.
    EXPECT_EQ(disc.discId(), discIdFromOffsets({0, 201}, 301));
}

TEST(TocImage, CdTextBlocksGiveTitles) {
    Scratch dir;
    // Track 1 takes the first 50 sectors of a.cdr. Track 2 takes the rest from 00:00:50 on.
    dir.write("a.cdr", QByteArray(100 * kSectorBytes, '\0'));
    const Opened opened = open(dir.write(
        "text.toc", "CD_DA\nCD_TEXT {\n  LANGUAGE_MAP { 0 : EN 1 : 7 }\n  LANGUAGE 0 {\n    TITLE \"Disc \\\"Q\\\" \\344\"\n"
                    "    PERFORMER \"Band\"\n    SIZE_INFO { 0, 1, 2, 255 }\n  }\n  LANGUAGE 1 { TITLE \"Other\" }\n}\n"
                    "TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"First\" PERFORMER \"Singer\" } }\n"
                    "FILE \"a.cdr\" 0 00:00:50\nTRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"Second\" } }\n"
                    "FILE \"a.cdr\" 00:00:50\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    // Escaped quotes and the octal escape must come out as the characters shown. Only language
    // block 0 supplies the titles checked here.
    EXPECT_EQ(opened.disc->title(), QStringLiteral("Disc \"Q\" \u00E4"));
    EXPECT_EQ(opened.disc->performer(), "Band");
    EXPECT_EQ(opened.disc->tracks()[0].title, "First");
    EXPECT_EQ(opened.disc->tracks()[0].performer, "Singer");
    EXPECT_EQ(opened.disc->tracks()[1].title, "Second");
}

// Each case is a TOC the reader must refuse. Its reason must contain the given fragment, and for
// some cases the line number too.
TEST(TocImage, MalformedTocsAreRefusedWithTheirLine) {
    Scratch dir;
    dir.write("a.cdr", QByteArray(100 * kSectorBytes, '\0'));
    dir.makeFolder("folder.cdr");
    struct Case {
        QByteArray toc;
        const char* reason;
    };
    // Among the cases: 10000000000 overflows a number, 99:99:99 is no valid time, 10:00:00 asks
    // for more than a.cdr's 100 sectors, a bare START finds the start already set by PREGAP, the
    // run of closing braces and the 100 tracks test limits, and the last case ends in a NUL byte.
    const std::vector<Case> cases = {
        {"", "line 1: a TRACK is expected"},
        {"CD_DA\n", "a TRACK is expected"},
        {"CD_DA\nTRACK AUDIO\n", "line 3"},
        {"CD_DA\nTRACK AUDIO\nFILE \"a.cdr\"\n", "length or position"},
        {"CD_DA\nTRACK AUDIO\nFILE \"a.cdr\" 0 10000000000\n", "line 3: a number is too large"},
        {"CD_DA\nTRACK AUDIO\nFILE \"a.cdr\" 0 -5\n", "unexpected character"},
        {"CD_DA\nTRACK AUDIO\nFILE \"a.cdr\" 0 99:99:99\n", "no time"},
        {"CD_DA\nTRACK AUDIO\nFILE \"a.cdr\" 0 10:00:00\n", "shorter than the image says"},
        {"CD_DA\nTRACK AUDIO\nFILE \"a.cdr\" 999999999\n", "shorter than the start"},
        {"CD_DA\nTRACK AUDIO\nSILENCE 0\n", "SILENCE is zero"},
        {"CD_DA\nTRACK AUDIO\nPREGAP 00:00:00\nSILENCE 100\n", "PREGAP is zero"},
        {"CD_DA\nTRACK AUDIO\nSILENCE 100\nSTART 00:00:01\n", "start lies at or behind its end"},
        {"CD_DA\nTRACK AUDIO\nPREGAP 00:00:10\nSILENCE 00:00:10\nSTART\n", "given twice"},
        {"CD_DA\nTRACK AUDIO\nSILENCE 00:01:00\nINDEX 00:02:00\n", "INDEX must lie"},
        {"CD_DA\nTRACK AUDIO\nFIFO \"/tmp/fifo\" 1000\n", "FIFO is not read"},
        {"CD_DA\nTRACK AUDIO\nFILE \"-\" 0 1000\n", "standard input"},
        {"CD_DA\nTRACK AUDIO\nFILE \"folder.cdr\" 0\n", "is a folder"},
        {"CD_DA\nTRACK AUDIO\nFILE \"a.cdr\" 0\nFILE \"a.cdr\" 0\nTRACK\n", "line 6: a keyword is expected"},
        {"CD_DA\nTRACK MODE1\nSILENCE 100\n", "SILENCE belongs"},
        {"CD_DA\nTRACK MODE1\nFILE \"a.cdr\" 0\n", "FILE belongs"},
        {"CD_DA\nTRACK AUDIO RW\nFILE \"a.cdr\" 0\n", "FILE belongs"},
        {"CD_DA\nTRACK MODE0\nZERO 100\n", "unknown track mode"},
        {"CD_DA\nTRACK AUDIO\nFILE \"a.cdr\n\" 0\n", "not closed"},
        {"CD_DA\nTRACK AUDIO\nFILE \"a\\q.cdr\" 0\n", "backslash"},
        {"CD_DA\nTRACK AUDIO\nfile \"a.cdr\" 0\n", "not expected here"},
        {"CD_DA\nCATALOG \"12\"\nTRACK AUDIO\nSILENCE 100\n", "13 digits"},
        {"CD_DA\nTRACK AUDIO\nCD_TEXT { LANGUAGE 9 { } }\nSILENCE 100\n", "blocks are numbered"},
        {"CD_DA\nTRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE { 1, 256 } } }\nSILENCE 100\n", "0 to 255"},
        {"CD_DA\nTRACK AUDIO\nZERO AUDIO 3\n", "whole samples"},
        {"CD_DA\nTRACK AUDIO\nSILENCE 1\n" + QByteArray(200, '}'), "not expected here"},
        {"CD_DA\n" + QByteArray("TRACK AUDIO\nSILENCE 600\n").repeated(100), "at most 99 tracks"},
        {"CD_DA\nTRACK AUDIO\nSILENCE 99:00:00\nTRACK AUDIO\nSILENCE 99:00:00\n", "longer than 99:59:74"},
        {QByteArray("CD_DA\nTRACK AUDIO\nSILENCE 100\n\0", 32), "unexpected character"},
    };
    // Every case overwrites the same bad.toc, so each open sees only its own text.
    for (const Case& c : cases) {
        // The trace shows the first 100 bytes of the TOC that failed.
        SCOPED_TRACE(c.toc.left(100).toStdString());
        const Opened opened = open(dir.write("bad.toc", c.toc));
        EXPECT_FALSE(opened.disc);
        EXPECT_TRUE(opened.reason.contains(QLatin1String(c.reason))) << opened.reason.toStdString();
    }
}

}  // namespace
