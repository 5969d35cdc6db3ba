#include "extract/OutputNaming.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

constexpr int kMaxFileNameBytes = 255;
// Room kept in a cut title for the blanks of the existing-file rule.
constexpr int kRoomForBlanks = 16;

bool readsAsNumber(const QString& title, double& value) {
    if (title.isEmpty() || title.front().isSpace() || title.back().isSpace())
        return false;
    bool ok = false;
    value = title.toDouble(&ok);
    return ok && std::isfinite(value);
}

// A name in the folder that equals fileName when letter case is ignored.
bool folderHoldsName(const QString& folder, const QString& fileName) {
    if (QFileInfo::exists(QDir(folder).filePath(fileName)))
        return true;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return entry.compare(fileName, Qt::CaseInsensitive) == 0;
    });
}

}  // namespace

QString SanitizeTitle(const QString& title) {
    static const QString forbidden = QStringLiteral("\\/:*?<>\"|");
    QString result = title;
    for (QChar& c : result) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return result;
}

QString FormatTitleNumber(const QString& title) {
    double value = 0;
    if (!readsAsNumber(title, value))
        return title;
    const double whole = std::round(value);
    const QString digits = QString::number(std::fabs(whole), 'f', 0).rightJustified(2, QLatin1Char('0'));
    return whole < 0 ? QStringLiteral("-") + digits : digits;
}

QString FitTitleToFileName(const QString& title, const QString& extension) {
    const int budget = kMaxFileNameBytes - int(extension.toUtf8().size()) - kRoomForBlanks;
    if (title.toUtf8().size() <= kMaxFileNameBytes - extension.toUtf8().size())
        return title;
    QString cut;
    int bytes = 0;
    for (qsizetype i = 0; i < title.size();) {
        const qsizetype len = (title.at(i).isHighSurrogate() && i + 1 < title.size()) ? 2 : 1;
        const QString piece = title.mid(i, len);
        bytes += int(piece.toUtf8().size());
        if (bytes > budget)
            break;
        cut += piece;
        i += len;
    }
    return cut;
}

QString TitleForFreeName(const QString& folder, const QString& title, const QString& extension,
                         const ReservedNames& reserved) {
    QString candidate = title;
    while (true) {
        const QString rawName = candidate + extension;
        const QString outputName = FormatTitleNumber(candidate) + extension;
        if (rawName.toUtf8().size() > kMaxFileNameBytes)
            return {};
        const bool taken = folderHoldsName(folder, rawName) || folderHoldsName(folder, outputName) ||
                           reserved.contains(rawName) || reserved.contains(outputName);
        if (!taken)
            return candidate;
        candidate += QLatin1Char(' ');
    }
}

QString OutputFilePath(const QString& folder, const QString& title, const QString& extension) {
    return folder + FormatTitleNumber(title) + extension;
}

std::optional<ChosenOutput> ChooseOutputFile(const QString& folder, const QString& title, const QString& extension,
                                             ReservedNames& reserved) {
    const QString freeTitle = TitleForFreeName(folder, FitTitleToFileName(title, extension), extension, reserved);
    if (freeTitle.isEmpty() && !title.isEmpty())
        return std::nullopt;
    ChosenOutput chosen{freeTitle, OutputFilePath(folder, freeTitle, extension)};
    reserved.insert(freeTitle + extension);
    reserved.insert(QFileInfo(chosen.path).fileName());
    return chosen;
}
