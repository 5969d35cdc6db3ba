#include "app/Installation.h"

#include "app/Registry.h"
#include "app/SettingsDatabase.h"

#include <QFile>
#include <cstdio>

namespace {

RawValue textValue(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return RawValue{REG_SZ, bytes};
}

}  // namespace

namespace Installation {

bool WriteMachineStore(const QString& file, const QString& dataDir, const QString& binDir) {
    const QString building = file + QStringLiteral(".new");
    QFile::remove(building);
    {
        SettingsDatabase db(building, SettingsDatabase::Access::ReadWrite);
        db.writeValue(HKEY_LOCAL_MACHINE, InstallationKey, QStringLiteral("directory"), textValue(dataDir));
        db.writeValue(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("path"), textValue(binDir));
        db.writeValue(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("skin"), textValue(QStringLiteral("new")));
        db.writeValue(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("skin2"), textValue(QStringLiteral("installed")));
        if (db.entries(HKEY_CURRENT_USER).size() != 3 || db.entries(HKEY_LOCAL_MACHINE).size() != 1) {
            QFile::remove(building);
            return false;
        }
    }
    return std::rename(QFile::encodeName(building).constData(), QFile::encodeName(file).constData()) == 0;
}

void CopyUserDefaults() {
    const SettingsDatabase installed(SettingsStore::DatabaseFile(HKEY_LOCAL_MACHINE),
                                     SettingsDatabase::Access::ReadOnly);
    for (const SettingsDatabase::Entry& entry : installed.entries(HKEY_CURRENT_USER)) {
        if (!SettingsStore::ReadRaw(HKEY_CURRENT_USER, entry.key, entry.name))
            SettingsStore::WriteRaw(HKEY_CURRENT_USER, entry.key, entry.name, entry.value);
    }
}

}  // namespace Installation
