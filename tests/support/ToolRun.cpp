#include "support/ToolRun.h"

#include <QProcess>

namespace TestSupport {

ToolRun runTool(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
                int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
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

}  // namespace TestSupport
