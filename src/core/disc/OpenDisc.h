#pragma once
#include <QString>

typedef struct _CdIo CdIo_t;

// Initialises libcdio once per process (before any thread uses it) and
// installs a log handler that keeps libcdio's warnings off stderr (the
// program reports failures its own way).
void ensureCdioQuiet();

// True for a disc image file by its extension (case-insensitive): .cue
// (CUE sheet), .toc (cdrdao), .nrg (Nero).
bool isDiscImage(const QString& path);

// The one way the program opens a CD drive, for the drive list, the table of
// contents, extraction and playback alike: libcdio's handle of the drive's
// device; nullptr when it cannot be opened. A disc image is never opened
// here: the program's own reader opens it (ImageDisc::open).
CdIo_t* openDrive(const QString& device);
