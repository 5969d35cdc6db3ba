#pragma once
#include "core/cddb/CddbReply.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <optional>

// Where and how to reach a CDDB server, and who asks.
struct CddbEndpoint {
    QString host;
    int port = 80;
    bool cddbp = false;  // the line protocol (ports 8880 and 888) rather than HTTP
    std::chrono::milliseconds timeout{10000};
    // When the whole operation must be done (several requests share it);
    // without one, each request has the timeout to itself.
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    QString user;      // the hello: the user's e-mail address, split at its last "@"
    QString userHost;
};

// The CDDBP ports; every other port speaks HTTP.
bool IsCddbpPort(int port);

// The client name and version the hello and the submitted record carry.
inline const QString CddbClientName = QStringLiteral("Sonvale");
inline const QString CddbClientVersion = QStringLiteral("3.5");

// The program talks to CDDB servers itself rather than through libcddb's
// connection: libcddb takes a reply that was
// cut short for a complete one, bounds neither a whole reply's time nor its
// size, sends no Host header, and puts the e-mail address into the hello
// without escaping it.
//
// One conversation with a CDDB server, each call on a connection of its own
// that ends with the call. Every call ends by the endpoint's deadline (or
// within its timeout), name lookup aside, and reads at most
// kMaxCddbReplyBytes; a reply that is cut short, is no CDDB answer or is too
// long is an error, with a description naming the server.
namespace CddbConnection {

inline constexpr qsizetype kMaxCddbReplyBytes = 1 << 20;

// Sends one command ("cddb query ...", "cddb lscat", "sites"): over HTTP as
// GET /~cddb/cddb.cgi?cmd=...&hello=...&proto=6, over CDDBP after the
// handshake ("cddb hello ...", "proto 6").
std::optional<CddbReply> Command(const CddbEndpoint& server, const QString& command, QString* error);

// POST /~cddb/submit.cgi over HTTP with these header lines and body.
std::optional<CddbReply> Submit(const CddbEndpoint& server, const QList<QPair<QByteArray, QByteArray>>& headers,
                                const QByteArray& body, QString* error);

}  // namespace CddbConnection
