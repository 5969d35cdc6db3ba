#include "core/files/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& userOverride() {
    static QString dir;
    return dir;
}
QString& installOverride() {
    static QString dir;
    return dir;
}
}  // namespace

namespace AppPaths {

QString userDataDir() {
    if (!userOverride().isEmpty())
        return userOverride();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("sonvale"));
}

QString installDataDir() {
    if (!installOverride().isEmpty())
        return installOverride();
    const QString bin = QCoreApplication::applicationDirPath();
    return QDir(bin).filePath(QStringLiteral("../" SONVALE_INSTALL_DATA_SUBDIR));
}

void setUserDataDir(const QString& dir) { userOverride() = dir; }
void setInstallDataDir(const QString& dir) { installOverride() = dir; }

QString findDataFile(const QString& relativePath) {
    const QString user = QDir(userDataDir()).filePath(relativePath);
    if (QFileInfo::exists(user))
        return user;
    return QDir(installDataDir()).filePath(relativePath);
}

}  // namespace AppPaths
