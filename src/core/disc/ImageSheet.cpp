#include "core/disc/ImageSheet.h"

#include "core/files/FileNames.h"
#include "core/files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr qint64 kMaxSheetBytes = 1 << 20;

void addReference(ImageSheet& sheet, const QDir& folder, const QString& name, qsizetype at) {
    const QString path = QDir::isAbsolutePath(name) ? name : folder.filePath(name);
    sheet.references << ImageSheet::FileReference{name, path, at};
}

// A cue's TRACK line: counts the track and notes whether its sectors are raw.
void readTrackLine(ImageSheet& sheet, const QString& line) {
    static const QRegularExpression track(QStringLiteral("^\\s*TRACK\\s+\\S+\\s+(\\S+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto match = track.match(line);
    if (!match.hasMatch())
        return;
    ++sheet.tracks;
    const QString mode = match.captured(1).toUpper();
    if (mode != QLatin1String("AUDIO") && !mode.endsWith(QLatin1String("/2352")))
        sheet.allRaw = false;
}

}  // namespace

QStringList ImageSheet::files() const {
    QStringList distinct;
    for (const FileReference& reference : references)
        if (!distinct.contains(reference.path))
            distinct << reference.path;
    return distinct;
}

ImageSheet readImageSheet(const QString& path) {
    ImageSheet sheet;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool cue = suffix == QLatin1String("cue");
    if (!cue && suffix != QLatin1String("toc"))
        return sheet;
    QFile file;
    if (!openRegularFileForReading(file, path) || file.size() > kMaxSheetBytes)
        return sheet;
    sheet.read = true;
    // File names in the sheet keep their bytes, as the folder's names do.
    sheet.text = fileNameFromBytes(file.readAll());
    const QDir folder = QFileInfo(path).absoluteDir();

    static const QRegularExpression quoted(QStringLiteral("\\b(?:FILE|AUDIOFILE|DATAFILE)\\s+\"([^\"]+)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral("^\\s*FILE\\s+([^\\s\"]\\S*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    qsizetype lineStart = 0;
    for (const QString& line : sheet.text.split(QLatin1Char('\n'))) {
        const QString seen = matchableText(line);
        const auto name = [&](const QRegularExpressionMatch& match) {
            return line.mid(match.capturedStart(1), match.capturedLength(1));
        };
        bool named = false;
        for (auto it = quoted.globalMatch(seen); it.hasNext();) {
            const auto match = it.next();
            addReference(sheet, folder, name(match), lineStart + match.capturedStart(1));
            named = true;
        }
        if (cue && !named) {
            if (const auto match = bare.match(seen); match.hasMatch())
                addReference(sheet, folder, name(match), lineStart + match.capturedStart(1));
            else
                readTrackLine(sheet, seen);
        }
        lineStart += line.size() + 1;
    }
    return sheet;
}
