#pragma once
#include <QStringList>

// sonvale-cli convert --format NAME|POS [--frequency HZ] [--channels 1|2]
//     [--bits N] [--profile N] [--sample FILE] [--delete-source] [--jobs N]
//     --out DIR FILE...
// Converts files with the File Converter's component, defaults and naming,
// several at once. Returns the exit code: 0 when every file was converted.
namespace ConvertCommand {
int convert(const QStringList& args);
}
