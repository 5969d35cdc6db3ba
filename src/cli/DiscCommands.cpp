#include "cli/DiscCommands.h"

#include "core/disc/CdioEngine.h"
#include "core/disc/TitleCache.h"
#include "core/disc/TrackTitles.h"

#include <QFileInfo>
#include <cstdio>

namespace {

void print(const QString& line) { std::printf("%s\n", line.toLocal8Bit().constData()); }

}  // namespace

namespace DiscCli {

int failWith(int code, const QString& text) {
    std::fprintf(stderr, "sonvale-cli: %s\n", qPrintable(text));
    return code;
}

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

int selectDisc(CdioEngine& engine, QStringList& args, QString* error) {
    const qsizetype option = args.indexOf(QStringLiteral("--drive"));
    const auto image = std::find_if(args.begin(), args.end(), [](const QString& a) { return !a.startsWith('-'); });
    if (option >= 0 && image != args.end() && image - args.begin() != option + 1) {
        *error = QStringLiteral("give either --drive N or an image, not both");
        return 2;
    }
    QString what;
    if (option >= 0) {
        bool ok = false;
        const int drive = args.value(option + 1).toInt(&ok);
        if (!ok || drive < 0) {
            *error = QStringLiteral("bad drive number \"%1\"").arg(args.value(option + 1));
            return 2;
        }
        args.remove(option, 2);
        if (drive >= engine.DriveCount() || !engine.SelectDrive(drive)) {
            *error = QStringLiteral("no drive %1").arg(drive);
            return 1;
        }
        what = QStringLiteral("drive %1").arg(drive);
    } else if (image != args.end()) {
        const QString path = *image;
        args.erase(image);
        if (!CdioEngine::isImageFile(path)) {
            *error = QStringLiteral("\"%1\" is not a disc image (.cue, .toc or .nrg)").arg(path);
            return 2;
        }
        if (!QFileInfo(path).isFile() || !engine.SelectImage(path)) {
            *error = QStringLiteral("cannot open \"%1\"").arg(path);
            return 1;
        }
        what = QStringLiteral("\"%1\"").arg(path);
    } else {
        if (engine.DriveCount() == 0 || !engine.SelectDrive(0)) {
            *error = QStringLiteral("no drive 0");
            return 1;
        }
        what = QStringLiteral("drive 0");
    }
    if (!engine.DiscReady()) {
        *error = QStringLiteral("no readable disc in %1").arg(what);
        return 1;
    }
    return 0;
}

QStringList discTitles(CdioEngine& engine) {
    QStringList titles;
    for (int t = 1; t <= engine.TrackCount(); ++t)
        titles << DefaultTitle(t);
    ReadTitleCacheFile(TitleCacheFile(engine.DiscId()), titles);
    return titles;
}

int toc(const QStringList& arguments) {
    CdioEngine engine;
    QStringList args = arguments;
    QString error;
    if (const int code = selectDisc(engine, args, &error))
        return failWith(code, error);
    if (!args.isEmpty())
        return failWith(2, QStringLiteral("usage: toc [--drive N | IMAGE]"));

    print(engine.DiscId());
    const QStringList titles = discTitles(engine);
    for (int t = 1; t <= engine.TrackCount(); ++t)
        print(QStringLiteral("%1  %2  %3  %4  %5")
                  .arg(t, 2, 10, QLatin1Char('0'))
                  .arg(engine.FormatPosition(engine.TrackStart(t)), 9)
                  .arg(engine.FormatPosition(engine.TrackLength(t)), 9)
                  .arg(engine.IsAudioTrack(t) ? QStringLiteral("Audio") : QStringLiteral("Data "))
                  .arg(titles.value(t - 1)));
    return 0;
}

}  // namespace DiscCli
