#include "core/cddb/CddbServerSettings.h"

#include "core/settings/AppSettings.h"
#include "core/settings/Registry.h"

CddbServerSettings StoredCddbServerSettings() {
    CddbServerSettings settings;
    settings.server = CddbSettings::Read(CddbSettings::Server);
    settings.port = CddbSettings::Read(CddbSettings::Port);
    settings.email =
        SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("email")).value_or(QString());
    return settings;
}

std::optional<int> ParseCddbPort(const QString& text, QString* error) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("The CDDB port \"%1\" is not a whole number.").arg(text.left(40));
        return std::nullopt;
    }
    if (port < 1 || port > 65535) {
        *error = QStringLiteral("The CDDB port %1 is not a port number (1 to 65535).").arg(port);
        return std::nullopt;
    }
    return port;
}
