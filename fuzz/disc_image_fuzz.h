// What the disc image fuzz targets share: the writing of an image and its
// data files in the scratch folder, and a look at every track of what opens.
#pragma once
#include "core/disc/image/ImageDisc.h"
#include "fuzz_scratch.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace DiscImageFuzz {

using FuzzScratch::write;

// The input as a text, then (after the first NUL byte) the bytes of the data
// files the text may name.
inline void writeTextAndData(const uint8_t* data, size_t size, const QString& imageName,
                             const std::vector<QString>& dataNames, QString* imagePath) {
    const QByteArray input = FuzzScratch::bytesOf(data, size);
    const qsizetype split = input.indexOf('\0');
    *imagePath = write(imageName, split < 0 ? input : input.left(split));
    const QByteArray payload = split < 0 ? QByteArray() : input.mid(split + 1);
    for (const QString& name : dataNames)
        write(name, payload);
}

// Opens the image and reads the first and last sectors of every track.
inline void openAndRead(const QString& path) {
    QString reason;
    const auto disc = ImageDisc::open(path, &reason);
    if (!disc) {
        if (reason.isEmpty())
            __builtin_trap();  // a refusal always says why
        return;
    }
    (void)disc->discId();
    (void)disc->toc();
    auto reader = disc->openReader();
    std::vector<int16_t> buffer(4 * ImageSectorReader::kSamplesPerSector);
    for (const ImageTrack& t : disc->tracks()) {
        const long n = std::min(4L, t.length);
        reader->readAudioSectors(t.start, static_cast<int>(n), buffer.data());
        reader->readAudioSectors(t.start + t.length - n, static_cast<int>(n), buffer.data());
        reader->readAudioSectors(t.start - t.pregap, 1, buffer.data());
    }
}

}  // namespace DiscImageFuzz
