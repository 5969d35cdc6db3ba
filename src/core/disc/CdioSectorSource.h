#pragma once
#include "core/player/DiscPlayer.h"

#include <QString>
#include <memory>

// Audio sectors of a drive or disc image for the player, through a libcdio
// handle of its own. Null when the source cannot be opened.
std::unique_ptr<SectorSource> openCdioSectorSource(const QString& path);
