#include "core/disc/NrgCheck.h"

#include <QFile>
#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/version.h>
#include <cstdlib>
#include <QtEndian>
#include <algorithm>
#include <cstdint>

namespace {

constexpr quint32 id(const char (&s)[5]) {
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8) |
           quint32(quint8(s[3]));
}

constexpr int kMaxTracks = 99;
constexpr qint64 kMaxFooter = 4096;
constexpr quint32 kDaoCommon = 22;   // chunk size, MCN, 3 unknown, first and last track
constexpr quint32 kDaoxEntry = 42;   // 18 common + three 64-bit offsets
constexpr quint32 kDaoiEntry = 30;   // 18 common + three 32-bit offsets

quint32 be32(const uchar* p) { return qFromBigEndian<quint32>(p); }

}  // namespace

bool nrgStructureIsSound(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size < 12)
        return false;

    // The footer: "NERO" and a 32-bit offset in the last 8 bytes (checked
    // first, as libcdio does), or "NER5" and a 64-bit offset in the last 12.
    uchar tail[12];
    if (!file.seek(size - 12) || file.read(reinterpret_cast<char*>(tail), 12) != 12)
        return false;
    qint64 start;
    if (be32(tail + 4) == id("NERO")) {
        start = be32(tail + 8);
    } else if (be32(tail) == id("NER5")) {
        const quint64 off = qFromBigEndian<quint64>(tail + 4);
        if (off > static_cast<quint64>(size))
            return false;
        start = static_cast<qint64>(off);
    } else {
        return false;
    }
    const qint64 length = size - start;
    if (start < 0 || length < 8 || length > kMaxFooter)
        return false;
    QByteArray footer(length, Qt::Uninitialized);
    if (!file.seek(start) || file.read(footer.data(), length) != length)
        return false;
    const auto* buf = reinterpret_cast<const uchar*>(footer.constData());

    int tracks = 0;          // tracks registered so far
    bool mapped = false;     // a track table chunk was seen
    bool dao = false;        // a DAO chunk was seen
    bool text = false;       // a CD-Text chunk was seen
    qint64 pos = 0;
    while (pos < length) {
        if (pos + 8 > length)
            return false;
        const quint32 kind = be32(buf + pos);
        const quint32 len = be32(buf + pos + 4);
        if (static_cast<qint64>(len) > length - pos - 8)
            return false;
        const uchar* data = buf + pos + 8;

        if (kind == id("END!"))
            break;
        if (kind == id("NERO") || kind == id("NER5"))
            return false;

        if (kind == id("CUES") || kind == id("CUEX") || kind == id("ETNF") || kind == id("ETN2")) {
            if (mapped)
                return false;
            mapped = true;
        }

        if (kind == id("CUES")) {
            if (len % 8 != 0)
                return false;
            const quint32 entries = len / 8;
            if (entries < 2)
                return false;
            for (quint32 idx = 1; idx + 1 < entries; idx += 2) {
                const uchar* a = data + idx * 8;
                const uchar* b = a + 8;
                if (a[1] != b[1] || (a[2] / 16) != 0)
                    return false;
                if (++tracks > kMaxTracks)
                    return false;
            }
        } else if (kind == id("CUEX")) {
            if (len % 8 != 0)
                return false;
            const quint32 entries = len / 8;
            if (entries < 2 || entries % 2 != 0 || static_cast<qint32>(be32(data + 4)) != -150)
                return false;
            for (quint32 idx = 2; idx < entries; idx += 2) {
                const uchar* a = data + idx * 8;
                const uchar* b = a + 8;
                if ((a[2] >> 4) > 1 || a[1] == b[1])
                    return false;
                if (++tracks > kMaxTracks)
                    return false;
            }
        } else if (kind == id("ETNF")) {
            if (len % 20 != 0)
                return false;
            for (quint32 idx = 0; idx < len / 20; ++idx) {
                const uchar* e = data + idx * 20;
                const quint32 start2 = be32(e), bytes = be32(e + 4), mode = be32(e + 8), lsn = be32(e + 12);
                quint32 block;
                switch (mode) {
                case 0: case 2: block = 2048; break;
                case 3: case 6: case 0x20: block = 2336; break;
                case 7: block = 2352; break;
                default: return false;
                }
                if (bytes % block != 0 || static_cast<quint32>(lsn * block) != start2)
                    return false;
                if (++tracks > kMaxTracks)
                    return false;
            }
        } else if (kind == id("ETN2")) {
            if (len % 32 != 0)
                return false;
            for (quint32 idx = 0; idx < len / 32; ++idx) {
                const quint32 mode = be32(data + idx * 32 + 16);
                if (mode != 0 && mode != 2 && mode != 3 && mode != 7)
                    return false;
                if (++tracks > kMaxTracks)
                    return false;
            }
        } else if (kind == id("DAOX") || kind == id("DAOI")) {
            if (dao)
                return false;
            dao = true;
            const quint32 entry = kind == id("DAOX") ? kDaoxEntry : kDaoiEntry;
            const quint32 needed = kDaoCommon + entry * static_cast<quint32>(std::max(1, tracks));
            if (len < needed)
                return false;
        } else if (kind == id("SINF") || kind == id("MTYP")) {
            if (len != 4)
                return false;
        } else if (kind == id("CDTX")) {
            if (text)
                return false;
            text = true;
            // libcdio frees its CD-Text twice when the block does not parse;
            // parse it here first (on a copy) and refuse the image if it fails.
            if (len % 18 != 0 || len == 0)
                return false;
            QByteArray copy(reinterpret_cast<const char*>(data), static_cast<qsizetype>(len));
            cdtext_t* cdtext = cdtext_init();
            if (!cdtext)
                return false;
            const int parsed = cdtext_data_init(cdtext, reinterpret_cast<uint8_t*>(copy.data()), len);
            cdtext_destroy(cdtext);  // libcdio 2.x frees the object itself here
#if LIBCDIO_VERSION_NUM < 20000
            std::free(cdtext);
#endif
            if (parsed != 0)
                return false;
        }
        pos += 8 + len;
    }
    // libcdio writes the lead-out after the last track it registered.
    return tracks >= 1;
}
