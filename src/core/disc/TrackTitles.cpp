#include "core/disc/TrackTitles.h"

namespace {
bool isWordSeparator(QChar c) {
    const char16_t u = c.unicode();
    return u == 0 || (u >= 9 && u <= 13) || u == 32;
}
}  // namespace

QString DefaultTitle(int track) { return QStringLiteral("Track %1").arg(track); }

QString TrackNumberText(int track) { return QStringLiteral("%1").arg(track, 2, 10, QLatin1Char('0')); }

QString UpperCaseTitle(const QString& title) { return title.toUpper(); }

QString LowerCaseTitle(const QString& title) { return title.toLower(); }

QString CapitalizeTitle(const QString& title) {
    QString result = title.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        wordStart = isWordSeparator(c);
    }
    return result;
}

QString SentenceCaseTitle(const QString& title) {
    if (title.isEmpty())
        return title;
    return title.left(1).toUpper() + title.mid(1).toLower();
}
