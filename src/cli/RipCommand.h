#pragma once
#include <QStringList>

// sonvale-cli rip [--drive N|IMAGE] [--format mp3|wav|ogg|wma] [--bitrate K]
//                 [--tracks LIST] [--jitter 0|1|2] --out DIR
// Extracts tracks with the same naming, title cache, encoders and engine as
// the window. Returns the exit code: 0 when every track was written.
namespace RipCli {
int rip(const QStringList& args);
}
