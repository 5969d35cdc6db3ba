// Nero images: their chunk tables read by the program's own reader. The
// images are made here: disc-at-once (a cue and a DAO chunk, in both the old
// 32-bit and the newer 64-bit forms) and track-at-once (ETNF).
#include "support/ImageTestFiles.h"

#include "support/DiscTestSupport.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace ImageTest;

namespace {

// Writes the low bytes of value, most significant first: be(0x0102, 4) gives 00 00 01 02.
QByteArray be(quint64 value, int bytes) {
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[bytes - 1 - i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

// Packs two decimal digits into one byte, tens in the high nibble: 37 gives 0x37.
char bcd(int n) { return char(((n / 10) << 4) | (n % 10)); }

struct NrgTrack {
    QByteArray sectors;  // as stored: audio with or without sub-channel data, or data
    long pregap = 150;   // sectors of index 00, stored before the track
    // Per audio(), modes 0x07 and 0x10 are audio, and any other value makes a data track.
    quint8 mode = 0x07;
    // Bytes per stored sector. For sub-channel data, 2448 is 2352 audio bytes plus 96.
    int sectorBytes = 2352;
    bool audio() const { return mode == 0x07 || mode == 0x10; }
};

// A disc-at-once image: track 1's pre-gap is the lead-in's 2-second gap.
QByteArray discAtOnce(const std::vector<NrgTrack>& tracks, bool wide, const QByteArray& cdText = {}) {
    // body holds the sectors as stored, cue the index entries, and dao the per-track table. The
    // chunk table follows body, and the footer points back at where it starts.
    QByteArray body, cue, dao;
    // Each cue entry is 8 bytes: control, track, BCD index, a zero, then the position. Wide images
    // store the LSN as 4 big-endian bytes. Old ones store a zero and a BCD MSF address of LBA =
    // LSN + 150, so LSN 0 becomes 00:02:00.
    auto cueEntry = [&](quint8 control, quint8 track, int index, long lsn) {
        cue += char(control) + QByteArray(1, char(track)) + bcd(index) + '\0';
        if (wide) {
            cue += be(quint32(qint32(lsn)), 4);
        } else {
            const long lba = lsn + 150;
            // A minute is 60 × 75 = 4500 sectors.
            cue += '\0' + QByteArray(1, bcd(int(lba / 4500))) + bcd(int(lba / 75 % 60)) + bcd(int(lba % 75));
        }
    };
    // The lead-in entry: track 0 at LSN −150, which is MSF 00:00:00.
    cueEntry(0x01, 0, 0, -150);
    // A 22-byte header whose first four bytes are replaced by a length when the chunk is built.
    // The last two bytes are the first track, 1, and the track count.
    dao = be(0, 4) + QByteArray(14, '\0') + be(0, 2) + char(1) + char(tracks.size());
    // Track 1's default 150-sector pre-gap runs from −150 to 0, so its INDEX 01 lands at LSN 0.
    long lsn = -150;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const NrgTrack& t = tracks[i];
        const quint8 control = t.audio() ? 0x01 : 0x41;
        const qint64 index0 = body.size();
        // Track numbers go in BCD like the index, so track 10 would be 0x10.
        cueEntry(control, quint8(bcd(int(i) + 1)), 0, lsn);
        // The pre-gap is stored as zero bytes in the body, at the track's own sector size.
        body += QByteArray(t.pregap * t.sectorBytes, '\0');
        lsn += t.pregap;
        cueEntry(control, quint8(bcd(int(i) + 1)), 1, lsn);
        const qint64 index1 = body.size();
        body += t.sectors;
        // The sector count divides by sectorBytes, so sub-channel bytes count as part of each
        // sector.
        lsn += t.sectors.size() / t.sectorBytes;
        // Each per-track DAO entry holds 12 zero bytes, the sector size, the mode and three bytes
        // ending in 1. It then holds the byte offsets of index 00, index 01 and the track's end, 4
        // or 8 bytes each.
        dao += QByteArray(12, '\0') + be(t.sectorBytes, 2) + char(t.mode) + QByteArray("\0\0\1", 3);
        for (qint64 offset : {index0, index1, qint64(body.size())})
            dao += be(quint64(offset), wide ? 8 : 4);
    }
    // The lead-out entry, track 0xAA, at the LSN after the last track.
    cueEntry(0x01, 0xAA, 1, lsn);
    QByteArray table = TestSupport::nrgChunk(wide ? "CUEX" : "CUES", cue) +
                       TestSupport::nrgChunk(wide ? "DAOX" : "DAOI", be(22 + dao.size() - 4, 4) + dao.mid(4));
    if (!cdText.isEmpty())
        table += TestSupport::nrgChunk("CDTX", cdText);
    table += TestSupport::nrgChunk("END!", {});
    // The chunk table begins right after the sector data, and this offset goes in the footer.
    const qint64 chunks = body.size();
    // The footer is NER5 with an 8-byte offset in the wide form, and NERO with a 4-byte one in the
    // old form.
    return body + table + (wide ? QByteArray("NER5") + be(chunks, 8) : QByteArray("NERO") + be(chunks, 4));
}

// One CD-Text pack: type, track, sequence, block/position, 12 bytes, CRC.
QByteArray pack(quint8 type, quint8 track, quint8 sequence, const QByteArray& text12) {
    // Each pack is 18 bytes: four header bytes with a zero block/position byte, the text cut or
    // padded with zeros to 12 bytes, and a CRC left as zero.
    return QByteArray(1, char(type)) + char(track) + char(sequence) + char(0) + text12.leftJustified(12, '\0', true) +
           QByteArray(2, '\0');
}

// The same two-track disc in both table forms. Track 1's 100 sectors end at 100, track 2's
// 40-sector pre-gap puts it at 140, and its 80 sectors end the disc at 220. That pre-gap reads as
// silence at the end of track 1.
TEST(NrgImage, DiscAtOnceImagesInBothFormsAreRead) {
    const Pcm one = noise(100 * kFramesPerSector, 1), two = noise(80 * kFramesPerSector, 2);
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "CUEX/DAOX" : "CUES/DAOI");
        Scratch dir;
        NrgTrack t1{littleEndian(one)}, t2{littleEndian(two)};
        t2.pregap = 40;
        const Opened opened = open(dir.write("dao.nrg", discAtOnce({t1, t2}, wide)));
        ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
        const ImageDisc& disc = *opened.disc;
        ASSERT_EQ(disc.tracks().size(), 2u);
        EXPECT_EQ(disc.tracks()[1].start, 140);
        EXPECT_EQ(disc.tracks()[1].pregap, 40);
        EXPECT_EQ(disc.leadOut(), 220);
        EXPECT_EQ(disc.discId(), discIdFromOffsets({0, 140}, 220));
        EXPECT_EQ(compare(readTrack(disc, 1), concat({one, silence(40 * kFramesPerSector)})), "same");
        EXPECT_EQ(compare(readTrack(disc, 2), two), "same");
    }
}

TEST(NrgImage, SubChannelDataAndDataTracksAreLeftOut) {
    Scratch dir;
    const Pcm audio = noise(50 * kFramesPerSector, 3);
    QByteArray withSub;
    // Each stored sector is one sector of audio followed by 96 bytes of sub-channel data, which
    // the reader must skip.
    for (long s = 0; s < 50; ++s)
        withSub += littleEndian(slice(audio, s * kFramesPerSector, kFramesPerSector)) + QByteArray(96, '\x77');
    // The audio uses mode 0x10 and 2448-byte sectors. The data track uses mode 0x00 and 2048-byte
    // sectors.
    NrgTrack sub{withSub, 150, 0x10, 2448};
    NrgTrack data{QByteArray(30 * 2048, '\x55'), 150, 0x00, 2048};
    const Opened opened = open(dir.write("sub.nrg", discAtOnce({sub, data}, true)));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const ImageDisc& disc = *opened.disc;
    ASSERT_EQ(disc.tracks().size(), 2u);
    EXPECT_TRUE(disc.tracks()[0].audio);
    EXPECT_FALSE(disc.tracks()[1].audio);
    // Track 1's length is its 50 audio sectors; the data track's 150-sector pre-gap after it is
    // not counted.
    EXPECT_EQ(disc.tracks()[0].length, 50);
    EXPECT_EQ(compare(readTrack(disc, 1), audio), "same");
    // Sector 50 is in the data track's pre-gap, and the read must give nothing.
    EXPECT_TRUE(readSectors(disc, 50, 1).empty());
}

// Two 75-sector tracks written as one track-at-once image. Track 2 starts at 75 + 150 = 225. The
// 150-sector gap holds no stored bytes and reads as silence at the end of track 1. The lead-out is
// 225 + 75 = 300.
TEST(NrgImage, TrackAtOnceImageHasAGapBeforeEachLaterTrack) {
    Scratch dir;
    const Pcm one = noise(75 * kFramesPerSector, 4), two = noise(75 * kFramesPerSector, 5);
    const Opened opened = open(dir.write("tao.nrg", TestSupport::nrgImage(littleEndian(concat({one, two})), {75, 75})));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    const ImageDisc& disc = *opened.disc;
    ASSERT_EQ(disc.tracks().size(), 2u);
    EXPECT_EQ(disc.tracks()[1].start, 225);
    EXPECT_EQ(disc.leadOut(), 300);
    EXPECT_EQ(compare(readTrack(disc, 1), concat({one, silence(150 * kFramesPerSector)})), "same");
    EXPECT_EQ(compare(readTrack(disc, 2), two), "same");
}

TEST(NrgImage, CdTextPacksGiveTitles) {
    Scratch dir;
    // Titles "Album", "In", CR LF, "tro" (a title is one line), "Song";
    // performer "Band" for the disc and a TAB (the same again) for track 1.
    const QByteArray titles = QByteArray("Album\0In\r\ntro\0Song\0", 19);
    // The titles are 19 bytes counting each ending zero. The first pack takes 12: "Album", a zero,
    // "In", CR LF and "tr". The second pack takes the rest, and its track byte is 1 because it
    // starts inside track 1's title.
    const QByteArray performers = QByteArray("Band\0\t\0", 7);
    const QByteArray cdText = pack(0x80, 0, 0, titles.left(12)) + pack(0x80, 1, 1, titles.mid(12)) +
                              pack(0x81, 0, 2, performers) + pack(0x8F, 0, 3, QByteArray(12, '\0'));
    NrgTrack t1{littleEndian(noise(60 * kFramesPerSector, 6))}, t2{littleEndian(noise(60 * kFramesPerSector, 7))};
    const Opened opened = open(dir.write("text.nrg", discAtOnce({t1, t2}, true, cdText)));
    ASSERT_TRUE(opened.disc) << opened.reason.toStdString();
    EXPECT_EQ(opened.disc->title(), "Album");
    EXPECT_EQ(opened.disc->performer(), "Band");
    // CR and LF each become a space in the title.
    EXPECT_EQ(opened.disc->tracks()[0].title, "In  tro");
    EXPECT_EQ(opened.disc->tracks()[0].performer, "Band");
    EXPECT_EQ(opened.disc->tracks()[1].title, "Song");
}

// Each case damages a good wide image in one place, or is built another way, and must be refused
// with a reason holding the expected words.
TEST(NrgImage, BrokenTablesAreRefused) {
    const NrgTrack t{littleEndian(noise(60 * kFramesPerSector, 8))};
    const QByteArray good = discAtOnce({t, t}, true);
    QByteArray random(5000, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char(i * 31 + 7);
    QByteArray overrun = good;
    // The four bytes after the DAOX ID become 0x7FFFFFFF, far beyond the table.
    overrun.replace(overrun.indexOf("DAOX") + 4, 4, be(0x7FFFFFFF, 4));
    QByteArray badMode = good;
    // Skips the 4-byte ID and 4-byte size, the 22-byte header, and the first entry's 12 zero bytes
    // and 2-byte sector size. That lands on track 1's mode byte.
    badMode[badMode.indexOf("DAOX") + 8 + 22 + 14] = char(0x42);
    QByteArray disagree = good;
    // Past 8 bytes of ID and size and three 8-byte entries lies track 2's index 00 entry. Its byte
    // 7 is the low byte of the LSN, so CUEX no longer matches the DAOX offsets.
    disagree[disagree.indexOf("CUEX") + 8 + 3 * 8 + 7] = char(5);  // track 2's index 00 moves
    QByteArray footerPastEnd = good;
    // The last 8 bytes are the NER5 footer's offset, now 2^62, far past the file's end.
    footerPastEnd.replace(footerPastEnd.size() - 8, 8, be(quint64(1) << 62, 8));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "too short"},
        {"random", random, "no Nero footer"},
        {"chunk runs past the table", overrun, "runs past"},
        {"unknown mode", badMode, "unknown mode"},
        {"tables disagree", disagree, "disagree"},
        {"footer past the end", footerPastEnd, "no chunk table"},
        {"two sessions", TestSupport::nrgImage(QByteArray(2352 * 10, '\0'), {10}, TestSupport::nrgChunk("ETN2", QByteArray(32, '\0'))),
         "more than one session"},
        {"no track table", TestSupport::nrgImage({}, {}, {}, TestSupport::nrgChunk("END!", {})), "no track table"},
        {"track past the data", TestSupport::nrgImage(QByteArray(2352 * 10, '\0'), {20}), "impossible"},
    };
    Scratch dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = open(dir.write("bad.nrg", c.bytes));
        EXPECT_FALSE(opened.disc);
        EXPECT_TRUE(opened.reason.contains(QLatin1String(c.reason))) << opened.reason.toStdString();
    }
    // The undamaged image opens, so each refusal above comes from its own change.
    EXPECT_TRUE(open(dir.write("good.nrg", good)).disc);
}

}  // namespace
