#pragma once

#include <QString>

typedef struct _CdIo CdIo_t;

// Initialises libcdio once per process (before any thread uses it) and
// installs a log handler that keeps libcdio's warnings off stderr (the
// program reports failures its own way).
void ensureCdioQuiet();

// The libcdio driver for a disc image file by its extension (case-insensitive):
// .cue BIN/CUE, .toc cdrdao, .nrg Nero; anything else: none (false).
bool cdioImageDriver(const QString& path, int* driver);

// Opens a disc image with libcdio (nullptr when it cannot). libcdio's cdrdao
// driver looks for the files a .toc names relative to the current folder,
// not the .toc's own folder, so a .toc with relative names is opened through
// a temporary copy that names them by absolute path.
CdIo_t* openCdioImage(const QString& path);
