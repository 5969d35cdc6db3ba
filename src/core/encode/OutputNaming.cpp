#include "core/encode/OutputNaming.h"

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

// The names in the folder, in lower case: a name counts as taken whatever
// its letter case.
QSet<QString> namesInFolder(const QString& folder) {
    QSet<QString> names;
    for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        names.insert(entry.toLower());
    return names;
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
    const QSet<QString> inFolder = namesInFolder(folder);
    const auto taken = [&](const QString& name) { return inFolder.contains(name.toLower()) || reserved.contains(name); };
    QString candidate = title;
    while (true) {
        const QString rawName = candidate + extension;
        if (rawName.toUtf8().size() > kMaxFileNameBytes)
            return {};
        if (!taken(rawName) && !taken(FormatTitleNumber(candidate) + extension))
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
