#include "support/ToolRun.h"

#include <QFile>
#include <QProcess>

namespace TestSupport {

ToolRun runTool(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
                int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.closeWriteChannel();
    ToolRun run;
    if (!process.waitForFinished(timeoutMs))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

ToolRun runCli(const QStringList& args, const QString& dataHome) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return runTool(cliPath(), args, environment);
}

QString cliPath() { return QStringLiteral(SONVALE_CLI_PATH); }

ToolRun runCliWithBytes(const QList<QByteArray>& args, const QProcessEnvironment& environment, bool onTerminal) {
    const QString script = QStringLiteral(
        "import os, sys, pty\n"
        "argv = [bytes.fromhex(a) for a in sys.argv[2:]]\n"
        "if sys.argv[1] == 'terminal':\n"
        "    sys.exit(os.waitstatus_to_exitcode(pty.spawn(argv)))\n"
        "os.execv(argv[0], argv)\n");
    QStringList hex{onTerminal ? QStringLiteral("terminal") : QStringLiteral("pipe"),
                    QString::fromLatin1(QFile::encodeName(cliPath()).toHex())};
    for (const QByteArray& arg : args)
        hex << QString::fromLatin1(arg.toHex());
    return runTool(QStringLiteral("/usr/bin/python3"), QStringList{"-c", script} + hex, environment);
}

}  // namespace TestSupport
