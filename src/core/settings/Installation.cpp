#include "core/settings/Installation.h"

#include "core/settings/Registry.h"
#include "core/settings/SettingsDatabase.h"

#include <QFile>
#include <cstdio>
#include <iterator>
#include <utility>

namespace Installation {

bool WriteMachineStore(const QString& file, const QString& dataDir, const QString& binDir,
                       const std::vector<MachineValue>& extra) {
    const QString building = file + QStringLiteral(".new");
    const std::pair<QString, QString> userDefaults[] = {
        {QStringLiteral("path"), binDir},
        {QStringLiteral("skin"), QStringLiteral("new")},
        {QStringLiteral("skin2"), QStringLiteral("installed")},
    };
    QFile::remove(building);
    {
        SettingsDatabase db(building, SettingsDatabase::Access::ReadWrite);
        db.writeValue(HKEY_LOCAL_MACHINE, InstallationKey, QStringLiteral("directory"),
                      SettingsStore::TextValue(dataDir));
        for (const auto& [name, value] : extra)
            db.writeValue(HKEY_LOCAL_MACHINE, InstallationKey, name, SettingsStore::TextValue(value));
        for (const auto& [name, value] : userDefaults)
            db.writeValue(HKEY_CURRENT_USER, ProgramKey, name, SettingsStore::TextValue(value));
        const bool complete = db.entries(HKEY_LOCAL_MACHINE).size() == 1 + extra.size() &&
                              db.entries(HKEY_CURRENT_USER).size() == std::size(userDefaults);
        if (!complete) {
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
