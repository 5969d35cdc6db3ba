// mkinstallstore: writes the installed settings store at install time.
//   mkinstallstore STORE_FILE DATA_DIR BIN_DIR
#include "core/files/MakeFolderPath.h"
#include "core/settings/Installation.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>

namespace {
QString absoluteFolder(const char* arg) {
    return QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(arg)).absoluteFilePath());
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkinstallstore STORE_FILE DATA_DIR BIN_DIR\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    MakeFolderPath(QFileInfo(file).absolutePath());
    if (!Installation::WriteMachineStore(file, absoluteFolder(argv[2]), absoluteFolder(argv[3]))) {
        std::fprintf(stderr, "mkinstallstore: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
