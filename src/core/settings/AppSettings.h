#pragma once
#include <QString>

// Per-user application settings: texts by application, section and name,
// kept in the per-user store under a key of their own, apart from the
// program key. A reader supplies the default for an absent value.
QString GetAppSetting(const QString& app, const QString& section, const QString& name,
                      const QString& defaultValue = QString());
void SaveAppSetting(const QString& app, const QString& section, const QString& name,
                    const QString& value);

// The CDDB lookup's settings: "CDDBServer", "CDDBPort", "EnableCDDB".
namespace CddbSettings {
inline const QString App = QStringLiteral("Vazoz");
inline const QString Section = QStringLiteral("DezezEVE");
inline const QString Server = QStringLiteral("CDDBServer");
inline const QString Port = QStringLiteral("CDDBPort");
inline const QString Enable = QStringLiteral("EnableCDDB");
inline const QString DefaultServer = QStringLiteral("gnudb.gnudb.org");

// The setting's text, or its default when absent: the default server,
// "80", "1".
QString Read(const QString& name);
void Save(const QString& name, const QString& value);
}  // namespace CddbSettings
