// Nero images (.nrg): the sectors, then a chain of chunks found through the
// footer ("NERO" and a 32-bit offset in the last 8 bytes, or "NER5" and a
// 64-bit offset in the last 12). All numbers are big-endian.
//
// Disc-at-once images have a cue chunk (CUES: BCD MM:SS:FF counted from the
// 2-second lead-in gap; CUEX: signed LSNs), giving each track's index 00 and 01 and the
// lead-out, and a DAO chunk (DAOI: 32-bit, DAOX: 64-bit offsets) giving per
// track its mode, sector size and the file offsets of index 00, index 01 and
// its end; the two must agree. Track-at-once images have only an ETNF/ETN2
// chunk (offset, length, mode per track); each track then follows a gap of
// 150 sectors, as a track-at-once disc has. Audio sectors are stored as on a
// CUE sheet's BINARY file (little-endian), followed by 96 bytes of
// sub-channel data in the modes that carry it. One session is read.
#include "core/disc/image/CdTextPacks.h"
#include "core/disc/image/ImageFormats.h"

#include <QtEndian>
#include <algorithm>
#include <limits>
#include <optional>

namespace DiscImage {

namespace {

constexpr qint64 kMaxChunkBytes = 1 << 20;
constexpr long kLeadInGap = 150;  // sectors before LSN 0; also the gap before each track-at-once track
constexpr quint8 kLeadOutTrack = 0xAA;

constexpr quint32 chunkId(const char (&s)[5]) {
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8) |
           quint32(quint8(s[3]));
}

quint16 be16(const char* p) { return qFromBigEndian<quint16>(p); }
quint32 be32(const char* p) { return qFromBigEndian<quint32>(p); }
quint64 be64(const char* p) { return qFromBigEndian<quint64>(p); }

struct SectorMode {
    bool audio = false;
    qint64 bytes = 0;  // in the image, sub-channel data included
};

// Nero's mode codes.
std::optional<SectorMode> sectorMode(quint8 code) {
    switch (code) {
    case 0x00: return SectorMode{false, 2048};  // mode 1
    case 0x02: return SectorMode{false, 2048};  // mode 2 form 1
    case 0x03: return SectorMode{false, 2336};  // mode 2 form 2
    case 0x05: return SectorMode{false, 2352};  // mode 1, whole sector
    case 0x06: return SectorMode{false, 2352};  // mode 2, whole sector
    case 0x07: return SectorMode{true, 2352};   // audio
    case 0x0F: return SectorMode{false, 2448};  // mode 1 with sub-channel data
    case 0x10: return SectorMode{true, 2448};   // audio with sub-channel data
    case 0x11: return SectorMode{false, 2448};  // mode 2 with sub-channel data
    default: return std::nullopt;
    }
}

int fromBcd(quint8 value) {
    if ((value >> 4) > 9 || (value & 15) > 9)
        refuse(QStringLiteral("the cue chunk holds a number that is not BCD"));
    return (value >> 4) * 10 + (value & 15);
}

// A chunk of the table; its second form (CUEX, DAOX, ETN2) has wider numbers.
struct Chunk {
    QByteArray data;
    bool wide = false;
};

struct Chunks {
    qint64 dataEnd = 0;  // where the chunks begin: sectors lie before
    std::optional<Chunk> cue, dao, tao, cdText;
};

Chunks readChunks(const OpenedFile& image) {
    if (image.size < 12)
        refuse(QStringLiteral("the file is too short for a Nero image"));
    char tail[12];
    if (!readAt(image.fd(), tail, 12, image.size - 12))
        refuse(QStringLiteral("the file cannot be read"));
    Chunks chunks;
    qint64 footer = 0;
    if (be32(tail + 4) == chunkId("NERO")) {
        chunks.dataEnd = be32(tail + 8);
        footer = 8;
    } else if (be32(tail) == chunkId("NER5")) {
        chunks.dataEnd = static_cast<qint64>(std::min<quint64>(be64(tail + 4), quint64(image.size)));
        footer = 12;
    } else {
        refuse(QStringLiteral("no Nero footer (NERO or NER5) at the end of the file"));
    }
    const qint64 length = image.size - footer - chunks.dataEnd;
    if (length < 8 || length > kMaxChunkBytes)
        refuse(QStringLiteral("the footer points at no chunk table"));
    QByteArray table(length, Qt::Uninitialized);
    if (!readAt(image.fd(), table.data(), length, chunks.dataEnd))
        refuse(QStringLiteral("the chunk table cannot be read"));
    for (qint64 at = 0; at + 8 <= length;) {
        const quint32 id = be32(table.constData() + at);
        const qint64 size = be32(table.constData() + at + 4);
        if (size > length - at - 8)
            refuse(QStringLiteral("a chunk runs past the end of the table"));
        if (id == chunkId("END!"))
            break;
        std::optional<Chunk>* slot = id == chunkId("CUES") || id == chunkId("CUEX")   ? &chunks.cue
                                          : id == chunkId("DAOI") || id == chunkId("DAOX") ? &chunks.dao
                                          : id == chunkId("ETNF") || id == chunkId("ETN2") ? &chunks.tao
                                          : id == chunkId("CDTX")                          ? &chunks.cdText
                                                                                           : nullptr;
        if (slot && *slot)
            refuse(QStringLiteral("the image holds more than one session"));
        if (slot)
            *slot = Chunk{table.mid(at + 8, size), id == chunkId("CUEX") || id == chunkId("DAOX") || id == chunkId("ETN2")};
        at += 8 + size;
    }
    return chunks;
}

// A track's place on the disc from the cue chunk: LSNs of its index 00 and 01.
struct CuePoints {
    long index00 = 0;
    long index01 = 0;
    bool data = false;
};

struct CueTable {
    int firstTrack = 0;
    std::vector<CuePoints> tracks;
    long leadOut = 0;
};

CueTable readCueTable(const Chunk& cue) {
    const QByteArray& chunk = cue.data;
    const bool v2 = cue.wide;
    if (chunk.size() % 8 != 0)
        refuse(QStringLiteral("the cue chunk is not made of 8-byte entries"));
    CueTable table;
    std::optional<long> leadOut;
    bool index00Seen = false;  // for the track being read
    long index00 = 0;
    for (qsizetype at = 0; at < chunk.size(); at += 8) {
        const char* e = chunk.constData() + at;
        const quint8 track = quint8(e[1]);
        const int index = fromBcd(quint8(e[2]));
        const long lsn = v2 ? static_cast<qint32>(be32(e + 4))
                            : (fromBcd(quint8(e[5])) * 60L + fromBcd(quint8(e[6]))) * 75 + fromBcd(quint8(e[7])) - kLeadInGap;
        if (leadOut)
            refuse(QStringLiteral("the cue chunk goes on after the lead-out"));
        if (track == kLeadOutTrack) {
            leadOut = lsn;
            continue;
        }
        const int number = fromBcd(track);
        if (number == 0)
            continue;  // the lead-in
        const int expected = table.tracks.empty() ? number : table.firstTrack + static_cast<int>(table.tracks.size());
        if (index == 0 && number == expected) {
            index00Seen = true;
            index00 = lsn;
        } else if (index == 1 && number == expected) {
            if (table.tracks.empty())
                table.firstTrack = number;
            table.tracks.push_back({index00Seen ? index00 : lsn, lsn, (quint8(e[0]) & 0x40) != 0});
            index00Seen = false;
        } else if (index < 2 || number != expected - 1 || lsn < table.tracks.back().index01) {
            refuse(QStringLiteral("the cue chunk's entries are out of order"));
        }
    }
    if (!leadOut || table.tracks.empty() || table.tracks.size() > static_cast<std::size_t>(kMaxTracks) ||
        table.firstTrack < 1 || table.firstTrack + static_cast<int>(table.tracks.size()) - 1 > kMaxTracks)
        refuse(QStringLiteral("the cue chunk has no tracks from 1 to 99 and a lead-out"));
    table.leadOut = *leadOut;
    return table;
}

// One track of a DAO chunk: where its sectors lie in the image.
struct DaoTrack {
    SectorMode mode;
    qint64 index00 = 0;  // file offsets
    qint64 index01 = 0;
    qint64 end = 0;
};

std::vector<DaoTrack> readDaoTable(const Chunk& dao) {
    const QByteArray& chunk = dao.data;
    const bool v2 = dao.wide;
    constexpr qsizetype kHeader = 22;
    const qsizetype entryBytes = v2 ? 42 : 30;
    if (chunk.size() < kHeader || (chunk.size() - kHeader) % entryBytes != 0)
        refuse(QStringLiteral("the DAO chunk has a size no track table has"));
    std::vector<DaoTrack> tracks;
    for (qsizetype at = kHeader; at < chunk.size(); at += entryBytes) {
        const char* e = chunk.constData() + at;
        const std::optional<SectorMode> mode = sectorMode(quint8(e[14]));
        if (!mode || be16(e + 12) != mode->bytes)
            refuse(QStringLiteral("the DAO chunk gives a track an unknown mode or sector size"));
        auto offset = [&](int i) { return v2 ? be64(e + 18 + 8 * i) : quint64(be32(e + 18 + 4 * i)); };
        if (offset(0) > offset(1) || offset(1) > offset(2) || offset(2) > quint64(std::numeric_limits<qint64>::max()))
            refuse(QStringLiteral("the DAO chunk's offsets are out of order"));
        tracks.push_back({*mode, qint64(offset(0)), qint64(offset(1)), qint64(offset(2))});
    }
    return tracks;
}

class NrgLayout {
public:
    NrgLayout(const OpenedFile& image, qint64 dataEnd) : m_dataEnd(dataEnd) { m_file = m_builder.addFile(image); }
    void addDao(const CueTable& cue, const std::vector<DaoTrack>& dao);
    void addTao(const Chunk& tao);
    Layout finish(const CdTextTitles& text, int firstTrack);

private:
    void appendSectors(const SectorMode& mode, qint64 offset, qint64 bytes, long firstLsn);

    LayoutBuilder m_builder;
    int m_file = -1;
    qint64 m_dataEnd = 0;
};

void NrgLayout::addDao(const CueTable& cue, const std::vector<DaoTrack>& dao) {
    if (dao.size() != cue.tracks.size())
        refuse(QStringLiteral("the cue and DAO chunks count different tracks"));
    if (cue.tracks.front().index00 > 0)
        refuse(QStringLiteral("the first track begins after the start of the disc"));
    for (std::size_t i = 0; i < dao.size(); ++i) {
        const DaoTrack& d = dao[i];
        const CuePoints& c = cue.tracks[i];
        const long end = i + 1 < cue.tracks.size() ? cue.tracks[i + 1].index00 : cue.leadOut;
        const bool agree = d.mode.audio == !c.data && c.index00 <= c.index01 && c.index01 >= 0 && c.index01 < end &&
                           d.index01 - d.index00 == (c.index01 - c.index00) * d.mode.bytes &&
                           d.end - d.index01 == (end - c.index01) * d.mode.bytes && d.end <= m_dataEnd;
        if (!agree)
            refuse(QStringLiteral("the cue and DAO chunks disagree about track %1").arg(i + 1));
        m_builder.beginTrack(d.mode.audio);
        appendSectors(d.mode, d.index00, d.index01 - d.index00, c.index00);
        m_builder.markTrackStart();
        appendSectors(d.mode, d.index01, d.end - d.index01, c.index01);
    }
}

void NrgLayout::addTao(const Chunk& tao) {
    const QByteArray& chunk = tao.data;
    const bool v2 = tao.wide;
    const qsizetype entryBytes = v2 ? 32 : 20;
    if (chunk.isEmpty() || chunk.size() % entryBytes != 0)
        refuse(QStringLiteral("the track chunk has a size no track table has"));
    for (qsizetype at = 0; at < chunk.size(); at += entryBytes) {
        const char* e = chunk.constData() + at;
        const quint64 offset = v2 ? be64(e) : be32(e);
        const quint64 bytes = v2 ? be64(e + 8) : be32(e + 4);
        const std::optional<SectorMode> mode = sectorMode(quint8(e[v2 ? 19 : 11]));
        if (!mode || bytes == 0 || bytes % mode->bytes != 0 || offset > quint64(m_dataEnd) ||
            bytes > quint64(m_dataEnd) - offset)
            refuse(QStringLiteral("the track chunk's entry %1 is impossible").arg(at / entryBytes + 1));
        m_builder.beginTrack(mode->audio);
        if (at > 0)
            appendSectors(*mode, -1, kLeadInGap * mode->bytes, m_builder.sector());
        m_builder.markTrackStart();
        appendSectors(*mode, qint64(offset), qint64(bytes), m_builder.sector());
    }
}

// Sectors from `offset` in the image (-1: silence), the first at `firstLsn`;
// the ones before LSN 0 (the lead-in's gap) are left out.
void NrgLayout::appendSectors(const SectorMode& mode, qint64 offset, qint64 bytes, long firstLsn) {
    const long skipped = std::max(0L, -firstLsn);
    const qint64 sectors = bytes / mode.bytes - skipped;
    if (sectors <= 0)
        return;
    if (!mode.audio)
        m_builder.appendData(sectors);
    else if (offset < 0)
        m_builder.appendSilence(sectors * kFramesPerSector);
    else
        m_builder.appendRaw(m_file, offset + skipped * mode.bytes, sectors * kFramesPerSector, ByteOrder::Little,
                            mode.bytes);
}

Layout NrgLayout::finish(const CdTextTitles& text, int firstTrack) {
    m_builder.setDiscText(text.disc);
    Layout layout = m_builder.finish();
    for (const auto& [number, trackText] : text.tracks) {
        const int index = number - firstTrack;
        if (index >= 0 && index < static_cast<int>(layout.tracks.size()))
            layout.tracks[index].text = trackText;
    }
    return layout;
}

}  // namespace

Layout readNrgImage(const OpenedFile& image) {
    const Chunks chunks = readChunks(image);
    NrgLayout layout(image, chunks.dataEnd);
    int firstTrack = 1;
    if (chunks.cue && chunks.dao && !chunks.tao) {
        const CueTable cue = readCueTable(*chunks.cue);
        layout.addDao(cue, readDaoTable(*chunks.dao));
        firstTrack = cue.firstTrack;
    } else if (chunks.tao && !chunks.cue && !chunks.dao) {
        layout.addTao(*chunks.tao);
    } else {
        refuse(QStringLiteral("the image has no track table (a cue and a DAO chunk, or an ETNF/ETN2 chunk)"));
    }
    return layout.finish(decodeCdTextPacks(chunks.cdText ? chunks.cdText->data : QByteArray()), firstTrack);
}

}  // namespace DiscImage
