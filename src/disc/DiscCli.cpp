#include "disc/DiscCli.h"

#include "disc/CdioEngine.h"

#include <QFileInfo>
#include <cstdio>

namespace {

int failWith(int code, const QString& text) {
    std::fprintf(stderr, "sonvale-cli: %s\n", qPrintable(text));
    return code;
}

void print(const QString& line) { std::printf("%s\n", line.toLocal8Bit().constData()); }

}  // namespace

namespace DiscCli {

int drives(const QStringList& args) {
    if (!args.isEmpty())
        return failWith(2, QStringLiteral("drives takes no arguments"));
    CdioEngine engine;
    const int count = engine.DriveCount();
    for (int i = 0; i < count; ++i)
        print(engine.DriveInfoA(i) + QStringLiteral(": ") + engine.DriveInfoB(i) + QStringLiteral(" ") +
              engine.DriveInfoC(i));
    return 0;
}

int toc(const QStringList& args) {
    CdioEngine engine;
    QString what;
    if (args.isEmpty() || (args.size() == 2 && args[0] == QLatin1String("--drive"))) {
        bool ok = true;
        const int drive = args.isEmpty() ? 0 : args[1].toInt(&ok);
        if (!ok || drive < 0)
            return failWith(2, QStringLiteral("bad drive number \"%1\"").arg(args.value(1)));
        if (drive >= engine.DriveCount() || !engine.SelectDrive(drive))
            return failWith(1, QStringLiteral("no drive %1").arg(drive));
        what = QStringLiteral("drive %1").arg(drive);
    } else if (args.size() == 1 && !args[0].startsWith(QLatin1Char('-'))) {
        const QString& path = args[0];
        if (!CdioEngine::isImageFile(path))
            return failWith(2, QStringLiteral("\"%1\" is not a disc image (.cue, .toc or .nrg)").arg(path));
        if (!QFileInfo(path).isFile() || !engine.SelectImage(path))
            return failWith(1, QStringLiteral("cannot open \"%1\"").arg(path));
        what = QStringLiteral("\"%1\"").arg(path);
    } else {
        return failWith(2, QStringLiteral("usage: toc [--drive N | IMAGE]"));
    }
    if (!engine.DiscReady())
        return failWith(1, QStringLiteral("no readable disc in %1").arg(what));

    print(engine.DiscId());
    for (int t = 1; t <= engine.TrackCount(); ++t)
        print(QStringLiteral("%1  %2  %3  %4")
                  .arg(t, 2, 10, QLatin1Char('0'))
                  .arg(engine.FormatPosition(engine.TrackStart(t)), 9)
                  .arg(engine.FormatPosition(engine.TrackLength(t)), 9)
                  .arg(engine.IsAudioTrack(t) ? QStringLiteral("Audio") : QStringLiteral("Data")));
    return 0;
}

}  // namespace DiscCli
