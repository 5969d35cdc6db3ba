#pragma once
#include <QString>
#include <optional>

// What the CDDB component reads from the settings before it talks to a
// server: the settings "CDDBServer" and "CDDBPort" of "Vazoz"/"DezezEVE" and
// the user's "email" of the program key, as texts.
struct CddbServerSettings {
    QString server;
    QString port;
    QString email;
};

// The stored values (the server and port defaults when they are absent).
CddbServerSettings StoredCddbServerSettings();

// The port text as a port number; nothing (with *error) when it is not a
// whole number from 1 to 65535.
std::optional<int> ParseCddbPort(const QString& text, QString* error);
