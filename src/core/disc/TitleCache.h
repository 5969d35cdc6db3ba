#pragma once
#include <QString>
#include <QStringList>

// The per-disc title cache: "<user data>/CDDB/<DiscId>.db", one title per
// line in row order, each line ending in CR LF, UTF-8 (the locale's encoding
// on Linux), nothing else. A line that is not UTF-8 was written by an older
// version in the Windows code page and is read as Windows-1252.

QString TitleCacheFolder();
QString TitleCacheFile(const QString& discId);

// Writes every title, row 1 first, replacing the file atomically (a crash
// leaves the old or the new file). False when the file could not be written.
bool WriteTitleCacheFile(const QString& path, const QStringList& titles);

// Applies the titles of a cache file to rows: non-empty lines go to rows 1,
// 2, ... in order, empty lines take no row, lines beyond the last row are
// ignored, rows without a line keep their title. A line ends at CR LF only:
// a lone CR or LF stays in its title. False when the file cannot be read.
bool ReadTitleCacheFile(const QString& path, QStringList& titles);
