#include "core/files/RegularFile.h"

#include "core/files/FileNames.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString notRegular(const QString& path, mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("%1 is a folder, not a file").arg(path);
    if (S_ISFIFO(mode))
        return QStringLiteral("%1 is a FIFO (named pipe), not a file").arg(path);
    return QStringLiteral("%1 is not a regular file").arg(path);
}

QString systemError(const QString& what, const QString& path) {
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

int openRegularFile(const QString& path, int flags, qint64* length, QString* error) {
    // Without blocking, so that opening a FIFO returns at once.
    const int fd = ::open(fileNameBytes(path).constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = systemError(QStringLiteral("cannot open"), path);
        return -1;
    }
    struct stat info {};
    const bool examined = ::fstat(fd, &info) == 0;
    if (!examined || !S_ISREG(info.st_mode)) {
        *error = examined ? notRegular(path, info.st_mode) : systemError(QStringLiteral("cannot examine"), path);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *length = info.st_size;
    return fd;
}
