#pragma once
#include <QStringList>

class CdioEngine;

// sonvale-cli commands of the disc subsystem. Each returns the exit code.
namespace DiscCli {

// "drives": one line per drive as the drive list shows it (A ": " B " " C).
int drives(const QStringList& args);

// "toc [--drive N | IMAGE]": the disc id, then one line per track: number,
// start, length and "Audio" or "Data". Default: drive 0.
int toc(const QStringList& args);

}  // namespace DiscCli
