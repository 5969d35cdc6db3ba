#pragma once
// CD-Text as a disc's lead-in stores it: 18-byte packs (type, track number,
// sequence, block and character position, 12 bytes of text, CRC). The titles
// and performers of the first block are read; texts run on from pack to pack,
// each ended by a NUL byte, and a lone TAB repeats the text before it.
#include "core/disc/image/ImageLayout.h"

#include <QByteArray>
#include <map>

namespace DiscImage {

struct CdTextTitles {
    TrackText disc;
    std::map<int, TrackText> tracks;  // by track number as the packs give it
};

CdTextTitles decodeCdTextPacks(const QByteArray& packs);

}  // namespace DiscImage
