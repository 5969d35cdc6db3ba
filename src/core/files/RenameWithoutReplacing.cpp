#include "core/files/RenameWithoutReplacing.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool notSupportedHere(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The name is reserved by an empty file only this call made; the rename then
// replaces that placeholder and nothing else.
int renameOverPlaceholder(const QByteArray& from, const QByteArray& to) {
    const int placeholder = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return errno;
    ::close(placeholder);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

int linkAndUnlink(const QByteArray& from, const QByteArray& to) {
    if (::link(from.constData(), to.constData()) != 0)
        return (errno == EPERM || notSupportedHere(errno)) ? renameOverPlaceholder(from, to) : errno;
    ::unlink(from.constData());
    return 0;
}

}  // namespace

int RenameWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!notSupportedHere(errno))
        return errno;
    return linkAndUnlink(source, target);
}
