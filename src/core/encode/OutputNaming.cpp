#include "core/encode/OutputNaming.h"

#include <QDir>
#include <cmath>

namespace {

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

QString FittedFileName(const QString& stem, int blanks, const QString& extension) {
    const QString tail = QString(blanks, QLatin1Char(' ')) + extension;
    const qsizetype budget = MaxFileNameBytes - tail.toUtf8().size();
    QString cut;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < stem.size();) {
        const qsizetype length = (stem.at(i).isHighSurrogate() && i + 1 < stem.size()) ? 2 : 1;
        const QString piece = stem.mid(i, length);
        bytes += piece.toUtf8().size();
        if (bytes > budget)
            break;
        cut += piece;
        i += length;
    }
    if (cut.isEmpty() && !stem.isEmpty())
        return {};
    return cut + tail;
}

std::optional<ChosenOutput> ChooseOutputFile(const QString& folder, const QString& title, const QString& extension,
                                             ReservedNames& reserved) {
    const QSet<QString> inFolder = namesInFolder(folder);
    const auto taken = [&](const QString& name) { return inFolder.contains(name.toLower()) || reserved.contains(name); };
    for (int blanks = 0; blanks <= MaxFileNameBytes; ++blanks) {
        // The file system is asked for the title as typed and for the name
        // the title gives; only a title without blanks reads as a number.
        const QString asTyped = FittedFileName(title, blanks, extension);
        const QString name = FittedFileName(blanks == 0 ? FormatTitleNumber(title) : title, blanks, extension);
        if (name.isEmpty())
            return std::nullopt;
        if (taken(asTyped) || taken(name))
            continue;
        reserved.insert(asTyped);
        reserved.insert(name);
        return ChosenOutput{title + QString(blanks, QLatin1Char(' ')), folder + name};
    }
    return std::nullopt;
}
