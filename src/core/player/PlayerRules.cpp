#include "core/player/PlayerRules.h"

#include <QHash>

bool ReachedTrackEnd(int value, int maximum) { return value + kEndMargin > maximum; }

QString VolumeCaption(int value) { return QString::number(value).left(3) + QLatin1Char('%'); }

TransportCaption TransportButtonCaption(const QString& webdingsLetter, bool haveWebdings) {
    if (haveWebdings)
        return {webdingsLetter, QStringLiteral("Webdings")};
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("4"), QStringLiteral("\u25B6")},        // play
        {QStringLiteral(";"), QStringLiteral("\u275A\u275A")},  // pause
        {QStringLiteral("g"), QStringLiteral("\u25A0")},        // stop
        {QStringLiteral("9"), QStringLiteral("\u25C0\u25C0")},  // back
        {QStringLiteral(":"), QStringLiteral("\u25B6\u25B6")},  // next
        {QStringLiteral("5"), QStringLiteral("\u23CF")},        // eject
        {QStringLiteral("6"), QStringLiteral("\u25BC")},        // close tray
    };
    return {symbols.value(webdingsLetter, webdingsLetter), QString()};
}
