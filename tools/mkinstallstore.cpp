// mkinstallstore: writes the installed settings store at install time.
//   mkinstallstore STORE_FILE DATA_DIR BIN_DIR [NAME=VALUE...]
// Each NAME=VALUE is a further value of the installation key (the maker's
// site and addresses).
#include "core/files/MakeFolderPath.h"
#include "core/settings/Installation.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <vector>

namespace {
QString absoluteFolder(const char* arg) {
    return QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(arg)).absoluteFilePath());
}

// NAME=VALUE arguments into values; false when one has no name.
bool machineValues(int count, char** arguments, std::vector<Installation::MachineValue>& values) {
    for (int i = 0; i < count; ++i) {
        const QString argument = QString::fromLocal8Bit(arguments[i]);
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return false;
        values.emplace_back(argument.left(equals), argument.mid(equals + 1));
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<Installation::MachineValue> extra;
    if (argc < 4 || !machineValues(argc - 4, argv + 4, extra)) {
        std::fprintf(stderr, "usage: mkinstallstore STORE_FILE DATA_DIR BIN_DIR [NAME=VALUE...]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    MakeFolderPath(QFileInfo(file).absolutePath());
    if (!Installation::WriteMachineStore(file, absoluteFolder(argv[2]), absoluteFolder(argv[3]), extra)) {
        std::fprintf(stderr, "mkinstallstore: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
