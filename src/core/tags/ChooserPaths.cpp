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
