#include "core/encode/OutputFile.h"

#include "core/encode/EncoderObject.h"

#include <QFile>
#include <cerrno>
#include <cstring>

OutputFile::OutputFile(const QString& path) : path_(path) {
    file_ = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file_)
        fail("Cannot create");
}

OutputFile::~OutputFile() {
    if (completed_)
        return;
    if (file_)
        std::fclose(file_);
    QFile::remove(path_);
}

void OutputFile::write(const void* data, std::size_t size) {
    if (size > 0 && std::fwrite(data, 1, size, file_) != size)
        fail("Cannot write");
}

std::int64_t OutputFile::seek(std::int64_t offset, int whence) {
    if (fseeko(file_, static_cast<off_t>(offset), whence) != 0)
        fail("Cannot seek in");
    return position();
}

std::int64_t OutputFile::position() const {
    return static_cast<std::int64_t>(ftello(file_));
}

void OutputFile::complete() {
    if (completed_)
        return;
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0)
        fail("Cannot write");
    completed_ = true;
}

void OutputFile::fail(const char* action) const {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    throw EncoderError(QString("%1 %2: %3").arg(action, path_, reason).toStdString());
}
