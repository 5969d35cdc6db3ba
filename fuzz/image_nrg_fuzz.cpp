// Feeds the bytes of a Nero image through the whole opening path of a disc
// image, then reads from every track.
#include "disc_image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString nrg = DiscImageFuzz::write(
        "n.nrg", QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    DiscImageFuzz::openAndRead(nrg);
    return 0;
}
