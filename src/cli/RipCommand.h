#pragma once
#include <QStringList>

// sonvale-cli rip [--drive N | IMAGE] [--format mp3|wav|ogg|wma] [--bitrate K]
//                 [--quality studio|normal] [--channels C] [--rate HZ]
//                 [--tracks LIST] [--jitter 0|1|2] --out DIR
// Extracts tracks through the same extraction plan, title cache, encoders
// and engine as the window; without options it makes what the window makes
// with the choices it opens with. Returns the exit code: 0 when every track
// was written.
namespace RipCommand {
int rip(const QStringList& args);
}
