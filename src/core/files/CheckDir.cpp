#include "core/files/CheckDir.h"

#include <QDir>
#include <QFileInfo>

void CheckDir(const QString& path) {
    qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return;
    while ((slash = path.indexOf(QLatin1Char('/'), slash + 1)) >= 0) {
        const QString folder = path.left(slash);
        const QFileInfo entry(folder);
        if (!entry.exists() && !entry.isSymLink())
            QDir().mkdir(folder);  // a failure leaves the folder missing, as documented
    }
}
