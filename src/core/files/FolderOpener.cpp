#include "core/files/FolderOpener.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

void FolderOpener::open(const QString& folder) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        emit failed(QStringLiteral("The folder \"%1\" cannot be shown: no program to open folders was found. "
                                   "Please install xdg-open (package xdg-utils).")
                        .arg(folder));
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::errorOccurred, this, [this, process, folder](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            emit failed(QStringLiteral("The folder \"%1\" cannot be shown: xdg-open could not be started (%2).")
                            .arg(folder, process->errorString()));
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [this, process, folder](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || exitCode != 0)
            emit failed(QStringLiteral("The folder \"%1\" cannot be shown: xdg-open found no program to open "
                                       "it (exit status %2).")
                            .arg(folder)
                            .arg(exitCode));
        process->deleteLater();
    });
    // An absolute path: a folder text can never read as one of xdg-open's options.
    process->start(opener, {QFileInfo(folder).absoluteFilePath()});
}
