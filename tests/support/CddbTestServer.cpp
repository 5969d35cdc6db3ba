/*
 * Runs tools/cddb-server.py under python3 as a child process for CDDB tests. Each Server owns a
 * temporary folder with the records it serves and a JSON-lines log of the requests it gets. The
 * constructor reads the port from the server's first line of output. settings() then points the
 * client at that port, addRecord files records the server can answer with, and requests() reads
 * back what the client sent. xmcdRecord builds record text, and closedPort gives a loopback port
 * for connection failures.
 */
#include "support/CddbTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace CddbTest {

QByteArray xmcdRecord(const QList<int>& offsets, int lengthSeconds, const QString& dtitle, const QStringList& titles,
                      const QStringList& moreLines) {
    // Offsets {150, 20000} give the lines "#\t150" and "#\t20000"; track titles are numbered from
    // TTITLE0.
    QByteArray out = "# xmcd\n#\n# Track frame offsets:\n";
    for (int offset : offsets)
        out += "#\t" + QByteArray::number(offset) + "\n";
    out += "#\n# Disc length: " + QByteArray::number(lengthSeconds) + " seconds\n#\n# Revision: 3\n";
    out += "# Submitted via: test-records 1.0\n#\n";
    out += "DTITLE=" + dtitle.toUtf8() + "\n";
    for (int n = 0; n < titles.size(); ++n)
        out += "TTITLE" + QByteArray::number(n) + "=" + titles[n].toUtf8() + "\n";
    for (const QString& line : moreLines)
        out += line.toUtf8() + "\n";
    out += "PLAYORDER=\n";
    return out;
}

Server::Server(const QStringList& arguments) {
    // SONVALE_SOURCE_DIR comes in at compile time, so the script is found in the source tree
    // rather than beside the test binary.
    const QString script = QStringLiteral(SONVALE_SOURCE_DIR "/tools/cddb-server.py");
    QDir(dir_.path()).mkpath(QStringLiteral("records"));
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    process_.setArguments(QStringList{script, QStringLiteral("--records"), dir_.filePath(QStringLiteral("records")),
                                      QStringLiteral("--log"), dir_.filePath(QStringLiteral("log.jsonl"))} +
                          arguments);
    process_.start();
    // Waiting for output as well as for start matters: port_ stays 0 and running() false until the
    // server prints its first line.
    if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(10000)) {
        error_ = QStringLiteral("the server did not start: ") + QString::fromLocal8Bit(process_.readAllStandardError());
        return;
    }
    // The first line must be the port number alone; anything else parses to 0 and is reported as
    // no port.
    port_ = process_.readLine().trimmed().toInt();
    if (port_ <= 0)
        error_ = QStringLiteral("the server printed no port");
}

Server::~Server() {
    // Kills the server rather than asking it to stop; the wait lets the process be reaped before
    // the temporary folder is removed.
    process_.kill();
    process_.waitForFinished(5000);
}

void Server::addRecord(const QString& category, const QString& discId, const QByteArray& record) {
    const QString folder = dir_.filePath(QStringLiteral("records/") + category);
    QDir().mkpath(folder);
    // The disc id is the file name itself; if the file cannot be opened, no record is written and
    // nothing is reported.
    QFile file(QDir(folder).filePath(discId));
    if (file.open(QIODevice::WriteOnly))
        file.write(record);
}

QList<QJsonObject> Server::requests() const {
    QList<QJsonObject> entries;
    QFile log(dir_.filePath(QStringLiteral("log.jsonl")));
    // Before the server has logged anything, the log may not exist yet, which gives an empty list.
    if (!log.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

CddbServerSettings Server::settings(const QString& email) const {
    // The port is passed as text, matching what CddbServerSettings takes.
    return CddbServerSettings{QStringLiteral("127.0.0.1"), QString::number(port_), email};
}

int closedPort() {
    // Binding to port 0 from the value-initialised address lets the system pick a free loopback
    // port, and getsockname reads back which one. If either call fails, the result is 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);  // bound but never listening: nothing answers there now
    return port;
}

}  // namespace CddbTest
