#include "core/disc/NrgCheck.h"

#include "core/files/RegularFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/version.h>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr quint32 id(const char (&s)[5]) {
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8) |
           quint32(quint8(s[3]));
}

constexpr int kMaxTracks = 99;
constexpr qint64 kMaxFooter = 4096;
constexpr quint32 kDaoCommon = 22;  // chunk size, MCN, 3 unknown, first and last track
constexpr quint32 kDaoxEntry = 42;  // 18 common + three 64-bit offsets
constexpr quint32 kDaoiEntry = 30;  // 18 common + three 32-bit offsets

quint32 be32(const uchar* p) { return qFromBigEndian<quint32>(p); }

// The chunk table at the end of the file: found through "NERO" and a 32-bit
// offset in the last 8 bytes (checked first, as libcdio does), or "NER5" and
// a 64-bit offset in the last 12. None when there is no plausible one.
std::optional<QByteArray> readChunkTable(QFile& file) {
    const qint64 size = file.size();
    if (size < 12)
        return std::nullopt;
    uchar tail[12];
    if (!file.seek(size - 12) || file.read(reinterpret_cast<char*>(tail), 12) != 12)
        return std::nullopt;
    qint64 start;
    if (be32(tail + 4) == id("NERO")) {
        start = be32(tail + 8);
    } else if (be32(tail) == id("NER5")) {
        const quint64 offset = qFromBigEndian<quint64>(tail + 4);
        if (offset > static_cast<quint64>(size))
            return std::nullopt;
        start = static_cast<qint64>(offset);
    } else {
        return std::nullopt;
    }
    const qint64 length = size - start;
    if (start < 0 || length < 8 || length > kMaxFooter)
        return std::nullopt;
    QByteArray table(length, Qt::Uninitialized);
    if (!file.seek(start) || file.read(table.data(), length) != length)
        return std::nullopt;
    return table;
}

// What the chunks seen so far say, and the rules each kind of chunk must
// keep for libcdio's parser.
class ChunkCheck {
public:
    // False when the chunk would mislead libcdio.
    bool accept(quint32 kind, const uchar* data, quint32 length);
    // libcdio writes the lead-out after the last track it registered.
    bool complete() const { return tracks_ >= 1; }

private:
    bool countTrack() { return ++tracks_ <= kMaxTracks; }
    bool acceptTrackTable(quint32 kind, const uchar* data, quint32 length);
    bool acceptCues(const uchar* data, quint32 length);
    bool acceptCuex(const uchar* data, quint32 length);
    bool acceptEtnf(const uchar* data, quint32 length);
    bool acceptEtn2(const uchar* data, quint32 length);
    bool acceptDao(quint32 kind, quint32 length);
    bool acceptCdText(const uchar* data, quint32 length);

    int tracks_ = 0;     // tracks registered so far
    bool mapped_ = false;  // a track table chunk was seen
    bool dao_ = false;     // a DAO chunk was seen
    bool text_ = false;    // a CD-Text chunk was seen
};

bool ChunkCheck::accept(quint32 kind, const uchar* data, quint32 length) {
    if (kind == id("NERO") || kind == id("NER5"))
        return false;
    if (kind == id("CUES") || kind == id("CUEX") || kind == id("ETNF") || kind == id("ETN2"))
        return acceptTrackTable(kind, data, length);
    if (kind == id("DAOX") || kind == id("DAOI"))
        return acceptDao(kind, length);
    if (kind == id("SINF") || kind == id("MTYP"))
        return length == 4;
    if (kind == id("CDTX"))
        return acceptCdText(data, length);
    return true;  // a chunk libcdio does not interpret
}

// One track table per image.
bool ChunkCheck::acceptTrackTable(quint32 kind, const uchar* data, quint32 length) {
    if (mapped_)
        return false;
    mapped_ = true;
    if (kind == id("CUES"))
        return acceptCues(data, length);
    if (kind == id("CUEX"))
        return acceptCuex(data, length);
    if (kind == id("ETNF"))
        return acceptEtnf(data, length);
    return acceptEtn2(data, length);
}

bool ChunkCheck::acceptCues(const uchar* data, quint32 length) {
    if (length % 8 != 0 || length / 8 < 2)
        return false;
    const quint32 entries = length / 8;
    for (quint32 index = 1; index + 1 < entries; index += 2) {
        const uchar* a = data + index * 8;
        const uchar* b = a + 8;
        if (a[1] != b[1] || (a[2] / 16) != 0 || !countTrack())
            return false;
    }
    return true;
}

bool ChunkCheck::acceptCuex(const uchar* data, quint32 length) {
    if (length % 8 != 0)
        return false;
    const quint32 entries = length / 8;
    if (entries < 2 || entries % 2 != 0 || static_cast<qint32>(be32(data + 4)) != -150)
        return false;
    for (quint32 index = 2; index < entries; index += 2) {
        const uchar* a = data + index * 8;
        const uchar* b = a + 8;
        if ((a[2] >> 4) > 1 || a[1] == b[1] || !countTrack())
            return false;
    }
    return true;
}

bool ChunkCheck::acceptEtnf(const uchar* data, quint32 length) {
    if (length % 20 != 0)
        return false;
    for (quint32 index = 0; index < length / 20; ++index) {
        const uchar* entry = data + index * 20;
        const quint32 start = be32(entry), bytes = be32(entry + 4), mode = be32(entry + 8), lsn = be32(entry + 12);
        quint32 block;
        switch (mode) {
        case 0: case 2: block = 2048; break;
        case 3: case 6: case 0x20: block = 2336; break;
        case 7: block = 2352; break;
        default: return false;
        }
        if (bytes % block != 0 || static_cast<quint32>(lsn * block) != start || !countTrack())
            return false;
    }
    return true;
}

bool ChunkCheck::acceptEtn2(const uchar* data, quint32 length) {
    if (length % 32 != 0)
        return false;
    for (quint32 index = 0; index < length / 32; ++index) {
        const quint32 mode = be32(data + index * 32 + 16);
        if ((mode != 0 && mode != 2 && mode != 3 && mode != 7) || !countTrack())
            return false;
    }
    return true;
}

// One DAO chunk, long enough for the tracks registered before it.
bool ChunkCheck::acceptDao(quint32 kind, quint32 length) {
    if (dao_)
        return false;
    dao_ = true;
    const quint32 entry = kind == id("DAOX") ? kDaoxEntry : kDaoiEntry;
    return length >= kDaoCommon + entry * static_cast<quint32>(std::max(1, tracks_));
}

// libcdio frees its CD-Text twice when the block does not parse; it is
// parsed here first (on a copy), and an image whose block fails is refused.
bool ChunkCheck::acceptCdText(const uchar* data, quint32 length) {
    if (text_ || length % 18 != 0 || length == 0)
        return false;
    text_ = true;
    QByteArray copy(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    cdtext_t* cdtext = cdtext_init();
    if (!cdtext)
        return false;
    const int parsed = cdtext_data_init(cdtext, reinterpret_cast<uint8_t*>(copy.data()), length);
    cdtext_destroy(cdtext);  // libcdio 2.x frees the object itself here
#if LIBCDIO_VERSION_NUM < 20000
    std::free(cdtext);
#endif
    return parsed == 0;
}

}  // namespace

bool nrgStructureIsSound(const QString& path) {
    QFile file;
    if (!openRegularFileForReading(file, path))
        return false;
    const std::optional<QByteArray> table = readChunkTable(file);
    if (!table)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(table->constData());
    const qint64 length = table->size();
    ChunkCheck check;
    for (qint64 position = 0; position < length;) {
        if (position + 8 > length)
            return false;
        const quint32 kind = be32(bytes + position);
        const quint32 chunkLength = be32(bytes + position + 4);
        if (static_cast<qint64>(chunkLength) > length - position - 8)
            return false;
        if (kind == id("END!"))
            break;
        if (!check.accept(kind, bytes + position + 8, chunkLength))
            return false;
        position += 8 + chunkLength;
    }
    return check.complete();
}
