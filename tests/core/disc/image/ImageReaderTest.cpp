// Reading audio sectors of disc images: the same bits as cd-paranoia rips
// from the images tools/mkdiscimage makes, one reader per thread, and no
// read outside the audio tracks.
#include "support/ImageTestFiles.h"

#include "support/DiscTestSupport.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <thread>

using namespace ImageTest;

namespace {

// Turns 16-bit little-endian bytes into samples, two bytes each. An odd last byte is dropped by
// the division.
Pcm fromLittleEndian(const QByteArray& bytes) {
    Pcm pcm(static_cast<size_t>(bytes.size() / 2));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = qFromLittleEndian<int16_t>(bytes.constData() + 2 * i);
    return pcm;
}

// Skipped when cd-paranoia is missing. mkdiscimage writes a sheet with three audio tracks and one
// data track. cd-paranoia then rips each audio track from that sheet, and the image reader must
// give the same samples.
TEST(ImageReader, MkdiscimageImagesReadAsCdParanoiaRipsThem) {
    if (!TestSupport::haveCdParanoia())
        GTEST_SKIP() << "cd-paranoia is not installed";
    Scratch dir;
    const QString cue = dir.path("demo.cue");
    const TestSupport::ToolRun made =
        TestSupport::runTool(MKDISCIMAGE_PATH, {cue, "tone:440:2", "noise:1.5", "tone:523.25:1", "data:1"});
    // made.err holds the tool's error output, shown if it failed.
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const Opened opened = open(cue);
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    ASSERT_EQ(opened.disc->tracks().size(), 4u);
    // The fourth track, from data:1, must not be audio, so only tracks 1 to 3 are compared.
    EXPECT_FALSE(opened.disc->tracks()[3].audio);
    for (int track : {1, 2, 3}) {
        SCOPED_TRACE(track);
        const QString wav = dir.path(QStringLiteral("paranoia%1.wav").arg(track));
        QString error;
        ASSERT_TRUE(TestSupport::runCdParanoia(cue, track, wav, {}, &error)) << error.toStdString();
        const Pcm ripped = fromLittleEndian(TestSupport::readWavPcm(wav));
        ASSERT_FALSE(ripped.empty());
        EXPECT_EQ(compare(readTrack(*opened.disc, track), ripped), "same");
    }
}

// Tracks 1 and 2 share one FLAC file, 150 sectors each, and track 3 is a separate BINARY file.
// Each thread opens its own reader and reads one track.
TEST(ImageReader, ReadersOnSeveralThreadsEachReadTheirOwnTrack) {
    Scratch dir;
    const Pcm a = noise(300 * kFramesPerSector, 1), b = noise(300 * kFramesPerSector, 2);
    QString error;
    ASSERT_TRUE(writeFlac(a, dir.path("a.flac"), &error)) << error.toStdString();
    dir.write("b.bin", littleEndian(b));
    const Opened opened = open(dir.write("two.cue", "FILE \"a.flac\" FLAC\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                                    "TRACK 02 AUDIO\nINDEX 01 00:02:00\n"
                                                    "FILE \"b.bin\" BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const ImageDisc& disc = *opened.disc;
    const std::vector<Pcm> expected = {slice(a, 0, 150 * kFramesPerSector), slice(a, 150 * kFramesPerSector, 150 * kFramesPerSector), b};
    std::vector<Pcm> got(3);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        // i is copied so each thread keeps its own track number. Each thread writes only got[i],
        // so no two threads write the same vector.
        threads.emplace_back([&, i] {
            // Small reads, so that the threads' reads interleave.
            auto reader = disc.openReader();
            const ImageTrack& t = disc.tracks()[i];
            // Room for 7 sectors of stereo samples, two per frame.
            Pcm block(7 * kFramesPerSector * 2);
            for (long s = t.start; s < t.start + t.length; s += 7) {
                // The last read is shorter: 150 sectors are 21 reads of 7 and one of 3, and 300
                // are 42 reads of 7 and one of 6.
                const long n = std::min(7L, t.start + t.length - s);
                // On a failed read the thread stops and leaves got[i] short, which the comparison
                // below catches.
                if (!reader->readAudioSectors(s, static_cast<int>(n), block.data()))
                    return;
                // Only the n sectors just read are appended, not the whole block.
                got[i].insert(got[i].end(), block.begin(), block.begin() + n * kFramesPerSector * 2);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(compare(got[i], expected[i]), "same") << "track " << i + 1;
}

// a.bin holds 100 audio sectors, then 50 sectors of a data track starting at 00:01:25 = 100. Only
// sectors 0 to 99 may be read.
TEST(ImageReader, ReadsOutsideTheAudioFail) {
    Scratch dir;
    dir.write("a.bin", QByteArray(100 * kSectorBytes, '\x01') + QByteArray(50 * kSectorBytes, '\x02'));
    const Opened opened = open(dir.write("a.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                                  "TRACK 02 MODE1/2352\nINDEX 01 00:01:25\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    auto reader = opened.disc->openReader();
    // 60 sectors of room cover the largest count asked for, 50.
    Pcm buffer(60 * kFramesPerSector * 2);
    struct Case {
        long lsn;
        int count;
        bool ok;
    };
    // Allowed: reads ending at sector 100 or before, and a count of zero. Refused: a negative
    // start or count, a read crossing into sector 100, any sector of the data track, sector 150 at
    // the end of the disc, and a start far past the disc.
    for (const Case& c : {Case{0, 50, true}, Case{50, 50, true}, Case{99, 1, true}, Case{0, 0, true},
                          Case{-1, 1, false}, Case{99, 2, false}, Case{100, 1, false}, Case{149, 1, false},
                          Case{150, 1, false}, Case{0, -1, false}, Case{0x7FFFFFFF, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.lsn) + "+" + std::to_string(c.count));
        EXPECT_EQ(reader->readAudioSectors(c.lsn, c.count, buffer.data()), c.ok);
    }
    // A file cut short after the image was opened makes reads fail.
    QFile::resize(dir.path("a.bin"), 10 * kSectorBytes);
    // Sector 50 now lies past the file's 10 sectors, so the read must fail.
    EXPECT_FALSE(reader->readAudioSectors(50, 1, buffer.data()));
}

// The reader is taken inside a block and used after opened and its disc are destroyed, so it must
// not depend on the disc object staying alive.
TEST(ImageReader, ReaderOutlivesItsDisc) {
    Scratch dir;
    const Pcm pcm = noise(75 * kFramesPerSector, 3);
    dir.write("a.bin", littleEndian(pcm));
    std::unique_ptr<ImageSectorReader> reader;
    {
        const Opened opened = open(dir.write("a.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
        ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
        reader = opened.disc->openReader();
    }
    Pcm got(75 * kFramesPerSector * 2);
    ASSERT_TRUE(reader->readAudioSectors(0, 75, got.data()));
    EXPECT_EQ(compare(got, pcm), "same");
}

// Track 2's INDEX 01 is at 00:02:10 = 160, and track 3 at 00:04:00 = 300. The 400-sector file
// makes the lead-out 400. The DiscToc must give the same figures and the same disc ID as the disc.
TEST(ImageReader, TocInTheEnginesTermsMatchesTheTracks) {
    Scratch dir;
    dir.write("a.bin", QByteArray(400 * kSectorBytes, '\0'));
    const Opened opened = open(dir.write("a.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                                  "TRACK 02 AUDIO\nINDEX 00 00:02:00\nINDEX 01 00:02:10\n"
                                                  "TRACK 03 MODE1/2352\nINDEX 01 00:04:00\n"));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const DiscToc toc = opened.disc->toc();
    ASSERT_TRUE(toc.valid);
    ASSERT_EQ(toc.tracks.size(), 3u);
    EXPECT_EQ(toc.tracks[1].start, 160);
    EXPECT_EQ(toc.tracks[1].length, 300 - 160);
    EXPECT_FALSE(toc.tracks[2].audio);
    EXPECT_EQ(toc.leadOut, 400);
    EXPECT_EQ(toc.discId, discIdFromOffsets({0, 160, 300}, 400));
    EXPECT_EQ(toc.discId, opened.disc->discId());
}

}  // namespace
