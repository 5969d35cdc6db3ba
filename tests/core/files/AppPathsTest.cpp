#include "core/files/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AppPaths, ProvidedFileIsLookedUpInTheUserFolderFirst) {
    QTemporaryDir user, install;
    AppPaths::setUserDataDir(user.path());
    AppPaths::setInstallDataDir(install.path());
    QDir(install.path()).mkpath("skins");
    QFile(install.filePath("skins/default.skn")).open(QIODevice::WriteOnly);
    EXPECT_EQ(AppPaths::findDataFile("skins/default.skn"), install.filePath("skins/default.skn"));

    QDir(user.path()).mkpath("skins");
    QFile(user.filePath("skins/default.skn")).open(QIODevice::WriteOnly);
    EXPECT_EQ(AppPaths::findDataFile("skins/default.skn"), user.filePath("skins/default.skn"));
    AppPaths::setUserDataDir({});
    AppPaths::setInstallDataDir({});
}
