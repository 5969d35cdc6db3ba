#pragma once
// Running outside programs and the built sonvale-cli from tests: to their
// end, without a shell in between.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace TestSupport {

struct ToolRun {
    int exitCode = -1;  // -1: did not start, crashed or timed out
    QByteArray out;     // as the tool wrote it
    QString err;
    QString outText() const { return QString::fromLocal8Bit(out); }
};

// A tool still running after `timeoutMs` is killed (exitCode -1).
ToolRun runTool(const QString& program, const QStringList& args,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                int timeoutMs = 120000);

// sonvale-cli as built next to the tests, with its per-user data folder at
// <dataHome>/sonvale (XDG_DATA_HOME), so it sees that folder's images and
// title cache only.
ToolRun runCli(const QStringList& args, const QString& dataHome);

QString cliPath();

// sonvale-cli run with arguments given as bytes (file names that are not
// UTF-8 cannot pass through a QString), through Python's exec. With
// `onTerminal` its stdout and stderr are a pseudo-terminal, and both arrive
// in `out` with "\r\n" line ends.
ToolRun runCliWithBytes(const QList<QByteArray>& args, const QProcessEnvironment& environment,
                        bool onTerminal = false);

}  // namespace TestSupport
