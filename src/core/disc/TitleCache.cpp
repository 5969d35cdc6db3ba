#include "core/disc/TitleCache.h"

#include "core/files/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
// A cache file holds one short line per track; anything past this is not a
// file the program wrote and is not read.
constexpr qint64 kMaxCacheFileBytes = 1 << 20;
}  // namespace

QString TitleCacheFolder() { return QDir(AppPaths::userDataDir()).filePath(QStringLiteral("CDDB")); }

QString TitleCacheFile(const QString& discId) {
    return QDir(TitleCacheFolder()).filePath(discId + QStringLiteral(".db"));
}

bool WriteTitleCacheFile(const QString& path, const QStringList& titles) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& title : titles) {
        file.write(title.toUtf8());
        file.write("\r\n");
    }
    return file.commit();
}

bool ReadTitleCacheFile(const QString& path, QStringList& titles) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.read(kMaxCacheFileBytes);
    qsizetype row = 0;
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (row < titles.size())
            titles[row] = QString::fromUtf8(line);
        ++row;
    }
    return true;
}
