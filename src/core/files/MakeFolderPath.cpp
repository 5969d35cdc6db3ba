#include "core/files/MakeFolderPath.h"

#include "core/files/CheckDir.h"

#include <QDir>
#include <QFileInfo>

bool MakeFolderPath(const QString& folderPath) {
    if (!QDir::isAbsolutePath(folderPath))
        return false;
    const QString folder = folderPath.endsWith(QLatin1Char('/')) ? folderPath : folderPath + QLatin1Char('/');
    // CheckDir makes the folders before the last "/" and never the name after it.
    CheckDir(folder + QStringLiteral("folder.mark"));
    return QFileInfo(folder).isDir();
}
