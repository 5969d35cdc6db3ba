// mkdiscimage: writes a CUE/BIN disc image of synthetic tracks.
//
//   mkdiscimage OUT.cue ITEM...
//
// ITEM is one track: tone:HZ:SECONDS, silence:SECONDS, noise:SECONDS,
// data:SECONDS (MODE1/2352) or data2048:SECONDS (MODE1/2048, own file).
// Audio is 16-bit stereo PCM at 44100 Hz, generated deterministically.
#include "core/disc/DiscImageWriter.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || !args.first().endsWith(QLatin1String(".cue"), Qt::CaseInsensitive)) {
        std::fprintf(stderr,
                     "usage: mkdiscimage OUT.cue ITEM...\n"
                     "  ITEM: tone:HZ:SECONDS | silence:SECONDS | noise:SECONDS | data:SECONDS | data2048:SECONDS\n");
        return 2;
    }
    DiscImageWriter writer;
    QString error;
    for (const QString& item : args.mid(1)) {
        if (!writer.addFromDescription(item, &error)) {
            std::fprintf(stderr, "mkdiscimage: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (!writer.write(args.first(), &error)) {
        std::fprintf(stderr, "mkdiscimage: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
