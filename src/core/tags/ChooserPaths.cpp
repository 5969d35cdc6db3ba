#include "core/tags/ChooserPaths.h"

#include "core/files/FileNames.h"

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

namespace {

// The visible entries of `folder` that pass `wanted`, sorted by name. The
// names are the system's bytes, so that a name that is not UTF-8 opens too.
QStringList visibleEntries(const QString& folder, bool (*wanted)(const QString& name, const FileFacts& facts)) {
    QStringList names;
    for (const QString& name : folderEntries(folder)) {
        if (name.startsWith(u'.'))
            continue;
        const std::optional<FileFacts> facts = fileFacts(TagFilePath(folder, name));
        if (facts && wanted(name, *facts))
            names << name;
    }
    names.sort();
    return names;
}

}  // namespace

QStringList chooserSubfolders(const QString& folder) {
    return visibleEntries(folder, [](const QString&, const FileFacts& facts) { return facts.folder; });
}

QStringList chooserMp3Files(const QString& folder) {
    return visibleEntries(folder, [](const QString& name, const FileFacts& facts) {
        return facts.regular && name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
    });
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
