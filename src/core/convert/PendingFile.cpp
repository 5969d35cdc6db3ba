#include "core/convert/PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace AudioFileCode;

bool nameTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Renames without ever replacing: the rename fails when `to` exists.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // File systems without that rename: a hard link fails on an existing name
    // too.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP)
        return -1;
    if (QFileInfo::exists(QFile::decodeName(to))) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.constData(), to.constData());
}

// The process's file creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t creationMask() {
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("Umask:"))
                    return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        return mode_t(022);
    }();
    return mask;
}

}  // namespace

std::optional<PendingFile> PendingFile::create(const QString& finalPath, AudioFileFailure* failure) {
    if (nameTaken(finalPath)) {
        *failure = {TargetExists, QStringLiteral("%1 already exists").arg(finalPath)};
        return std::nullopt;
    }
    const QFileInfo info(finalPath);
    // A short name of its own, so that an output name near the longest a
    // file name may be still gets its temporary file.
    QByteArray pattern = QFile::encodeName(info.dir().filePath(QStringLiteral(".sonvale-XXXXXX.part")));
    const int fd = ::mkstemps(pattern.data(), 5);
    if (fd < 0) {
        *failure = {TargetUnwritable, QStringLiteral("cannot create %1: %2").arg(finalPath, errnoText())};
        return std::nullopt;
    }
    // Like any new file: readable by others as the user's mask allows.
    ::fchmod(fd, 0666 & ~creationMask());
    ::close(fd);
    return PendingFile(finalPath, QFile::decodeName(pattern));
}

bool PendingFile::commit(AudioFileFailure* failure) {
    if (renameNoReplace(QFile::encodeName(temporary_), QFile::encodeName(final_)) == 0)
        return true;
    if (errno == EEXIST)
        *failure = {TargetExists, QStringLiteral("%1 appeared while converting; it is kept").arg(final_)};
    else
        *failure = {WriteFailed, QStringLiteral("cannot name the output %1: %2").arg(final_, errnoText())};
    discard();
    return false;
}

void PendingFile::discard() { QFile::remove(temporary_); }
