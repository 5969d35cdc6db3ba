#include "core/encode/OutputFile.h"

#include "core/encode/EncoderObject.h"
#include "core/encode/OutputNaming.h"
#include "core/files/RenameWithoutReplacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTemporaryPrefix = QStringLiteral(".sonvale-rip-");
const QString kTemporarySuffix = QStringLiteral(".part");
constexpr int kRandomLength = 8;
// The file's bytes are handed to the disk while it is written, this many at
// a time, so that the sync of complete() waits for the last few only.
constexpr std::size_t kWritebackBytes = 8u << 20;

QString randomText() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < kRandomLength; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return text;
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// "Song .mp3" -> {"Song ", ".mp3"}: the extension is the text from the last
// dot on.
std::pair<QString, QString> stemAndExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {fileName, QString()};
    return {fileName.left(dot), fileName.mid(dot)};
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

OutputFile::OutputFile(const QString& finalPath) : path_(finalPath) {
    const QFileInfo info(finalPath);
    folder_ = info.path() + QLatin1Char('/');
    createTemporaryFile();
}

OutputFile::~OutputFile() {
    if (completed_)
        return;
    if (file_)
        std::fclose(file_);
    QFile::remove(temporaryPath_);
}

// A fresh name of its own, made with O_EXCL so no other file is ever
// opened, and locked for as long as it is open: the lock tells other jobs
// the file is in use.
void OutputFile::createTemporaryFile() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath_ = folder_ + kTemporaryPrefix + QString::number(::getpid()) + QLatin1Char('-') + randomText() +
                         kTemporarySuffix;
        const int fd = ::open(QFile::encodeName(temporaryPath_).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            fail(QStringLiteral("cannot create a file in"));
        }
        ::flock(fd, LOCK_EX | LOCK_NB);
        file_ = ::fdopen(fd, "w+b");
        if (!file_) {
            const int error = errno;
            ::close(fd);
            QFile::remove(temporaryPath_);
            errno = error;
            fail(QStringLiteral("cannot create a file in"));
        }
        return;
    }
    errno = EEXIST;
    fail(QStringLiteral("cannot create a file in"));
}

void OutputFile::write(const void* data, std::size_t size) {
    if (size > 0 && std::fwrite(data, 1, size, file_) != size)
        fail(QStringLiteral("cannot write to a file in"));
    unsyncedBytes_ += size;
    if (unsyncedBytes_ >= kWritebackBytes)
        startWriteback();
}

// Starts writing what the file holds so far to the disk, without waiting.
void OutputFile::startWriteback() {
    if (std::fflush(file_) != 0)
        fail(QStringLiteral("cannot write to a file in"));
    ::sync_file_range(::fileno(file_), 0, 0, SYNC_FILE_RANGE_WRITE);
    unsyncedBytes_ = 0;
}

std::int64_t OutputFile::seek(std::int64_t offset, int whence) {
    if (fseeko(file_, static_cast<off_t>(offset), whence) != 0)
        fail(QStringLiteral("cannot seek in a file in"));
    return position();
}

std::int64_t OutputFile::position() const { return static_cast<std::int64_t>(ftello(file_)); }

std::int64_t OutputFile::size() const {
    struct stat info {};
    if (std::fflush(file_) != 0 || ::fstat(::fileno(file_), &info) != 0)
        fail(QStringLiteral("cannot write to a file in"));
    return static_cast<std::int64_t>(info.st_size);
}

void OutputFile::complete() {
    if (completed_)
        return;
    std::FILE* file = file_;
    file_ = nullptr;
    const bool written = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
        if (!written)
            errno = error;
        fail(QStringLiteral("cannot write to a file in"));
    }
    publish();
    completed_ = true;
}

// The final name, or when another file took it meanwhile the next free one
// by the existing-file rule.
void OutputFile::publish() {
    const auto [stem, extension] = stemAndExtension(QFileInfo(path_).fileName());
    QString name = QFileInfo(path_).fileName();
    for (int blanks = 1;; ++blanks) {
        const int error = RenameWithoutReplacing(temporaryPath_, folder_ + name);
        if (error == 0) {
            path_ = folder_ + name;
            return;
        }
        name = FittedFileName(stem, blanks, extension);
        if (error != EEXIST || name.isEmpty() || blanks > MaxFileNameBytes) {
            errno = error;
            fail(QStringLiteral("cannot give a file its name \"%1\" in").arg(QFileInfo(path_).fileName()));
        }
    }
}

void OutputFile::fail(const QString& action) const {
    const QString reason = systemReason(errno);
    throw EncoderError(QStringLiteral("%1 \"%2\": %3").arg(action, folder_, reason).toStdString());
}

void RemoveAbandonedOutputFiles(const QString& folder) {
    static const QRegularExpression name(QStringLiteral("^\\.sonvale-rip-(\\d+)-[A-Za-z0-9]+\\.part$"));
    const QDir dir(folder);
    for (const QString& entry : dir.entryList({kTemporaryPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch() || processRuns(static_cast<pid_t>(match.captured(1).toLongLong())))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A held lock means a job still writes it (a process this one cannot
        // see); a file system without locks leaves the process test alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
            ::unlink(path.constData());
        ::close(fd);
    }
}
