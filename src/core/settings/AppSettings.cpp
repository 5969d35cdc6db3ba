#include "core/settings/AppSettings.h"

#include "core/settings/Registry.h"

namespace {

QString appSettingsKey(const QString& app, const QString& section) {
    return QStringLiteral("AppSettings\\") + app + QLatin1Char('\\') + section;
}

QString cddbDefault(const QString& name) {
    if (name.compare(CddbSettings::Server, Qt::CaseInsensitive) == 0)
        return CddbSettings::DefaultServer;
    if (name.compare(CddbSettings::Port, Qt::CaseInsensitive) == 0)
        return QStringLiteral("80");
    if (name.compare(CddbSettings::Enable, Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    return QString();
}

}  // namespace

QString GetAppSetting(const QString& app, const QString& section, const QString& name,
                      const QString& defaultValue) {
    return SettingsStore::ReadText(HKEY_CURRENT_USER, appSettingsKey(app, section), name)
        .value_or(defaultValue);
}

void SaveAppSetting(const QString& app, const QString& section, const QString& name,
                    const QString& value) {
    SettingsStore::WriteText(HKEY_CURRENT_USER, appSettingsKey(app, section), name, value);
}

namespace CddbSettings {

QString Read(const QString& name) { return GetAppSetting(App, Section, name, cddbDefault(name)); }

void Save(const QString& name, const QString& value) { SaveAppSetting(App, Section, name, value); }

}  // namespace CddbSettings
