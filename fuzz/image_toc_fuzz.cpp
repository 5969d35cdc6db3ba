// Feeds a cdrdao TOC file and the data file it may name (a.cdr, a.wav, a.bin
// hold the same bytes) through the whole opening path of a disc image, then
// reads from every track.
#include "disc_image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString toc;
    DiscImageFuzz::writeTextAndData(data, size, "s.toc", {"a.cdr", "a.wav", "a.bin"}, &toc);
    DiscImageFuzz::openAndRead(toc);
    return 0;
}
