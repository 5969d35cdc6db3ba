// Feeds arbitrary bytes to the MPEG header reader as the start of a file;
// the first eight input bytes choose the file's length.
#include "core/tags/MpegHeader.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qint64 fileLength = 0;
    if (size >= sizeof fileLength) {
        std::memcpy(&fileLength, data, sizeof fileLength);
        data += sizeof fileLength;
        size -= sizeof fileLength;
    }
    if (fileLength < 0)
        fileLength = -(fileLength + 1);
    const QByteArray start(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MpegInfo info;
    try {
        (void)MpegInfoFromBytes(start, fileLength, info);
    } catch (const MpegInfoError&) {
        // A header whose numbers lead nowhere: reported, never undefined.
    }
    return 0;
}
