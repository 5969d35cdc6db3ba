#pragma once
#include "core/player/DiscPlayer.h"

#include <QString>
#include <memory>

class ImageDisc;

// The audio sectors the player reads, each source with a reader of its own.

// The disc in a CD drive, through a libcdio handle of its own; null when the
// drive cannot be opened.
std::unique_ptr<SectorSource> openDriveSectorSource(const QString& device);

// A disc image, through a reader of its own (it may outlive the disc).
std::unique_ptr<SectorSource> imageSectorSource(const ImageDisc& disc);
