#pragma once
#include "app/AppPaths.h"

#include <QTemporaryDir>

// Points the program's per-user and installed data folders at fresh
// temporary folders for one test, and back afterwards.
class TempSettingsFolders {
public:
    TempSettingsFolders() {
        AppPaths::setUserDataDir(user.filePath("user"));
        AppPaths::setInstallDataDir(install.path());
    }
    ~TempSettingsFolders() {
        AppPaths::setUserDataDir({});
        AppPaths::setInstallDataDir({});
    }
    TempSettingsFolders(const TempSettingsFolders&) = delete;
    TempSettingsFolders& operator=(const TempSettingsFolders&) = delete;

    QTemporaryDir user;
    QTemporaryDir install;
};
