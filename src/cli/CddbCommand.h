#pragma once
#include <QStringList>

// sonvale-cli cddb lookup|genres|sites|submit ...: the CDDB window's commands
// on the command line, with the same component, texts and title import.
// Returns the exit code: 0 done, 1 failed (one line on stderr saying why),
// 2 bad arguments.
namespace CddbCommand {
int cddb(const QStringList& args);
}
