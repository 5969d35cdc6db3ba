#include "core/tags/ChooserPaths.h"

#include <QDir>
#include <QStorageInfo>

QString TagFilePath(const QString& folder, const QString& fileName) {
    return folder.endsWith(u'/') ? folder + fileName : folder + u'/' + fileName;
}

QStringList chooserDrives() {
    QStringList mountPoints;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && volume.rootPath() != u"/")
            mountPoints.append(volume.rootPath());
    mountPoints.sort();
    mountPoints.removeDuplicates();
    mountPoints.prepend(QStringLiteral("/"));
    return mountPoints;
}

QStringList chooserSubfolders(const QString& folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList chooserMp3Files(const QString& folder) {
    // Without QDir::CaseSensitive the pattern matches "*.MP3" too.
    return QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
}

QList<ChooserFolder> chooserFolderList(const QString& folder) {
    QList<ChooserFolder> entries{{QStringLiteral("/"), QStringLiteral("/"), 0, false}};
    QString path;
    for (const QString& name : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + name;
        entries.append({path, name, int(entries.size()), false});
    }
    entries.last().current = true;
    const int depth = int(entries.size());
    for (const QString& name : chooserSubfolders(folder))
        entries.append({TagFilePath(folder, name), name, depth, false});
    return entries;
}
