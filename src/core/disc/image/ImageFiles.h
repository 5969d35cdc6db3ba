#pragma once
// Files of a disc image: the image itself and the files it names. A named
// file must be a regular file in the image's own folder or below it (after
// symbolic links are resolved); a FIFO, a device or a folder is never opened
// for reading. Files are opened once and read with pread(), so readers on
// several threads can share a descriptor.
#include <QByteArray>
#include <QString>
#include <memory>

namespace DiscImage {

// Why an image cannot be read; thrown inside the image readers and turned
// into the reason openImageDisc() gives.
struct ImageRefusal {
    QString reason;
};
[[noreturn]] void refuse(const QString& reason);

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

struct OpenedFile {
    QString name;  // as the image names it, for messages
    QString path;  // canonical
    std::shared_ptr<const FileDescriptor> descriptor;
    qint64 size = 0;
    qint64 frames = -1;  // decoded audio: its stereo sample frames; -1: read raw
    bool decoded() const { return frames >= 0; }
    int fd() const { return descriptor->get(); }
};

// Opens the regular file at path (named `name` in messages).
OpenedFile openRegularFile(const QString& path, const QString& name);

// The folder of an image, which the files it names must not leave.
class ImageFolder {
public:
    explicit ImageFolder(const QString& imagePath);
    OpenedFile open(const QString& name) const;

private:
    QString m_folder;  // canonical, without a trailing "/"
};

// The whole file, refused when larger than `limit` bytes.
QByteArray readWhole(const OpenedFile& file, qint64 limit);

// Reads exactly `bytes` bytes at `offset`; false on an error or a short file.
bool readAt(int fd, char* out, qint64 bytes, qint64 offset);

// Text from an image: UTF-8 when it is valid UTF-8, else ISO-8859-1.
QString decodeText(const QByteArray& bytes);

// A CD-Text field from an image, decoded as decodeText does, each control
// character (a line break, a TAB) made a blank, trimmed: a title is one line.
QString decodeCdText(const QByteArray& bytes);

}  // namespace DiscImage
