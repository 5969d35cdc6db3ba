#include "core/disc/image/ImageFiles.h"

#include "core/files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace DiscImage {

namespace {

QString quoted(const QString& name) { return QStringLiteral("\"%1\"").arg(name); }

}  // namespace

void refuse(const QString& reason) { throw ImageRefusal{reason}; }

FileDescriptor::~FileDescriptor() { ::close(m_fd); }

OpenedFile openRegularFile(const QString& path, const QString& name) {
    qint64 size = 0;
    QString error;
    const int fd = ::openRegularFile(path, O_RDONLY, &size, &error);
    if (fd < 0)
        refuse(error);
    OpenedFile file;
    file.name = name;
    file.path = path;
    file.descriptor = std::make_shared<const FileDescriptor>(fd);
    file.size = size;
    return file;
}

ImageFolder::ImageFolder(const QString& imagePath)
    : m_folder(QFileInfo(QFileInfo(imagePath).absolutePath()).canonicalFilePath()) {}

OpenedFile ImageFolder::open(const QString& name) const {
    if (name.isEmpty() || name.contains(QChar(0)))
        refuse(QStringLiteral("the image names a file without a usable name"));
    if (m_folder.isEmpty())
        refuse(QStringLiteral("the image's folder cannot be found"));
    const QString full = QDir::isAbsolutePath(name) ? name : m_folder + QLatin1Char('/') + name;
    const QString canonical = QFileInfo(full).canonicalFilePath();
    if (canonical.isEmpty())
        refuse(QStringLiteral("%1 does not exist").arg(quoted(name)));
    const QString prefix = m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/');
    if (!canonical.startsWith(prefix))
        refuse(QStringLiteral("%1 lies outside the image's folder").arg(quoted(name)));
    return openRegularFile(canonical, name);
}

QByteArray readWhole(const OpenedFile& file, qint64 limit) {
    if (file.size > limit)
        refuse(QStringLiteral("%1 is too large (%2 bytes; at most %3)").arg(quoted(file.name)).arg(file.size).arg(limit));
    QByteArray bytes(file.size, Qt::Uninitialized);
    if (!readAt(file.fd(), bytes.data(), file.size, 0))
        refuse(QStringLiteral("%1 cannot be read").arg(quoted(file.name)));
    return bytes;
}

bool readAt(int fd, char* out, qint64 bytes, qint64 offset) {
    while (bytes > 0) {
        const ssize_t got = ::pread(fd, out, static_cast<size_t>(bytes), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        bytes -= got;
        offset += got;
    }
    return true;
}

QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString decodeCdText(const QByteArray& bytes) {
    QString text = decodeText(bytes);
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text.trimmed();
}

}  // namespace DiscImage
