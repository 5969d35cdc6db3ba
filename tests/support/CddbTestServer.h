#pragma once
// The test CDDB server (tools/cddb-server.py) as a process on loopback, with
// a folder of xmcd records and the log of what it received.
#include "core/cddb/CddbServerSettings.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace CddbTest {

// An xmcd record: frame offsets, length, DTITLE and track titles, with
// further lines (DYEAR=..., EXTD=..., EXTT0=...) put before PLAYORDER.
QByteArray xmcdRecord(const QList<int>& offsets, int lengthSeconds, const QString& dtitle,
                      const QStringList& titles, const QStringList& moreLines = {});

class Server {
public:
    // Starts the server with these extra arguments (--fault, --protocol ...).
    explicit Server(const QStringList& arguments = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool running() const { return port_ > 0; }
    QString startError() const { return error_; }
    int port() const { return port_; }

    // Files a record under <records>/<category>/<discId>.
    void addRecord(const QString& category, const QString& discId, const QByteArray& record);

    // Every request received so far, oldest first.
    QList<QJsonObject> requests() const;

    // Settings that point at this server with the given e-mail address.
    CddbServerSettings settings(const QString& email = QStringLiteral("ripper@example.org")) const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    QString error_;
};

// A loopback port on which nothing listens.
int closedPort();

}  // namespace CddbTest
