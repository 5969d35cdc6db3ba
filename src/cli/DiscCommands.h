#pragma once
#include <QStringList>

class CdioEngine;
class CommandLine;

// sonvale-cli commands of the disc subsystem. Each returns the exit code.
namespace DiscCommands {

// "drives": one line per drive as the drive list shows it (A ": " B " " C).
int drives(const QStringList& args);

// "toc [--drive N | IMAGE]": the disc id, then one line per track: number,
// start, length, "Audio" or "Data", and the title (from the disc's title
// cache, else its CD-Text, else the default title). Default: drive 0.
int toc(const QStringList& args);

// The disc choice every disc command offers: "--drive N" or an IMAGE operand.
void addDiscChoice(CommandLine& commandLine);
// Selects the disc the command line names (drive 0 when it names none) and
// takes its IMAGE operand out of operands. On failure returns the exit code
// (UsageError for bad input, Failure when there is no such drive or no
// readable disc, with the reason when the engine gives one) and sets
// *error; Success otherwise.
int selectDisc(CdioEngine& engine, const CommandLine& commandLine, QStringList& operands, QString* error);

}  // namespace DiscCommands
