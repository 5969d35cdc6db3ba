#include "shell/modMakeDir.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace {

const QLatin1Char Separator('/');

// A text ending in "/" is found when it names a folder; any other text when it
// names an entry of any kind (a file, a folder, even a broken link).
bool EntryFound(const QString& text) {
    const QFileInfo entry(text);
    if (text.endsWith(Separator))
        return entry.isDir();
    return entry.exists() || entry.isSymLink();
}

// The length of the longest leading part of `path` that is found, letting
// the window handle pending input between the lookups; 0 when none is.
qsizetype LongestExistingPart(const QString& path) {
    for (qsizetype length = path.size(); length > 0; --length) {
        if (EntryFound(path.left(length)))
            return length;
        QCoreApplication::processEvents();
    }
    return 0;
}

bool ReportFailure() {
    QWidget* owner = QApplication::activeModalWidget();
    QMessageBox::warning(owner ? owner : QApplication::activeWindow(),
                         QGuiApplication::applicationDisplayName(),
                         QStringLiteral("Could not Create Destination Folder."));
    return false;
}

}  // namespace

bool MakeFolderPath(const QString& folderPath) {
    const QString path = folderPath.endsWith(Separator) ? folderPath : folderPath + Separator;
    if (!QDir::isAbsolutePath(path))
        return ReportFailure();
    const qsizetype existing = LongestExistingPart(path);
    if (existing == 0)
        return ReportFailure();
    for (qsizetype end = path.indexOf(Separator, existing); end >= 0;
         end = path.indexOf(Separator, end + 1)) {
        // A doubled "/" names a folder made a step before.
        const QString folder = path.left(end + 1);
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return ReportFailure();
    }
    return true;
}

QString ReadTypedPath(const QWidget* chooser) {
    const auto* edit = chooser->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return edit ? edit->text() : QString();
}
