#pragma once
// The readers of the three image kinds. Each opens the image at `image`
// (already opened as a regular file), reads the files it names through an
// ImageFolder and returns the disc's layout; each throws ImageRefusal with
// the reason when the image is not well formed.
#include "core/disc/image/ImageLayout.h"

namespace DiscImage {

Layout readCueSheet(const OpenedFile& image);  // through libcue
Layout readTocFile(const OpenedFile& image);   // cdrdao's TOC format
Layout readNrgImage(const OpenedFile& image);  // Nero's chunk tables

}  // namespace DiscImage
