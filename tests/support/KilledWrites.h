#pragma once
// What the killed-write tests and their writer (write-loop) share: the two
// versions the writer writes in turn, big enough that a kill often lands in
// the middle of one.
#include "core/tags/Id3v1.h"

#include <QString>
#include <QStringList>

namespace KilledWrites {

// 99 long titles, all of one version.
inline QStringList titles(int version) {
    QStringList list;
    for (int row = 1; row <= 99; ++row)
        list << QStringLiteral("Version %1 track %2 ").arg(version).arg(row).leftJustified(250, QChar(u'a' + version));
    return list;
}

// A setting's text of about 256 KiB.
inline QString settingText(int version) {
    return QStringLiteral("version %1 ").arg(version).leftJustified(1 << 18, QChar(u'x' + version));
}

inline Id3v1::Tag tag(int version) {
    Id3v1::Tag t;
    t.title = QStringLiteral("Version %1").arg(version);
    t.artist = QStringLiteral("Artist %1").arg(version);
    t.genre = version;
    return t;
}

}  // namespace KilledWrites
