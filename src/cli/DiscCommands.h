#pragma once
#include <QStringList>

class CdioEngine;

// sonvale-cli commands of the disc subsystem. Each returns the exit code.
namespace DiscCli {

// "drives": one line per drive as the drive list shows it (A ": " B " " C).
int drives(const QStringList& args);

// "toc [--drive N | IMAGE]": the disc id, then one line per track: number,
// start, length, "Audio" or "Data", and the title (from the disc's title
// cache, else the default title). Default: drive 0.
int toc(const QStringList& args);

// Takes "--drive N" or an IMAGE path out of args and selects that disc
// (drive 0 when neither is given). On failure returns the exit code (2 bad
// input, 1 no such drive or no readable disc) and sets *error; 0 on success.
int selectDisc(CdioEngine& engine, QStringList& args, QString* error);

// The titles of the selected disc: the title cache's over the default titles.
QStringList discTitles(CdioEngine& engine);

// Prints "sonvale-cli: <text>" on stderr and returns code.
int failWith(int code, const QString& text);

}  // namespace DiscCli
