#pragma once
#include <QString>

typedef struct _CdIo CdIo_t;

// Initialises libcdio once per process (before any thread uses it) and
// installs a log handler that keeps libcdio's warnings off stderr (the
// program reports failures its own way).
void ensureCdioQuiet();

// True for a disc image file by its extension (case-insensitive): .cue
// (BIN/CUE), .toc (cdrdao), .nrg (Nero).
bool isDiscImage(const QString& path);

// The one way the program opens a disc with libcdio, for the drive list,
// the table of contents, extraction and playback alike: a disc image (see
// isDiscImage) or else a drive's device. nullptr when it cannot be opened.
// A Nero image whose chunk table is not sound is not opened. libcdio's cdrdao
// driver looks for the files a .toc names relative to the current folder,
// not the .toc's own folder, so a .toc with relative names is opened through
// a temporary copy that names them by absolute path.
CdIo_t* openDisc(const QString& source);
