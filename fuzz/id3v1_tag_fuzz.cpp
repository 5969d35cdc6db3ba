// Feeds arbitrary bytes to the ID3v1 reader and checks that whatever it reads
// survives a write and a second read unchanged.
#include "core/tags/Id3v1.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray block(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<Id3v1::Tag> tag = Id3v1::parse(block);
    if (!tag)
        return 0;
    const QByteArray written = Id3v1::encode(*tag);
    const std::optional<Id3v1::Tag> again = Id3v1::parse(written);
    if (written.size() != Id3v1::TagSize || !again || *again != *tag)
        std::abort();
    return 0;
}
