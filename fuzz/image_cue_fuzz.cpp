// Feeds a CUE sheet and the data file it may name (a.bin, a.wav, b.bin hold
// the same bytes) through the whole opening path of a disc image, then reads
// from every track.
#include "disc_image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString sheet;
    DiscImageFuzz::writeTextAndData(data, size, "s.cue", {"a.bin", "a.wav", "b.bin"}, &sheet);
    DiscImageFuzz::openAndRead(sheet);
    return 0;
}
