#include "core/files/FileNames.h"

#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t kEscapedByteBase = 0xDC00;  // + byte, for bytes 0x80..0xFF

// The length of the valid UTF-8 sequence at `at`, or 0.
int utf8SequenceAt(const QByteArray& bytes, qsizetype at, char32_t* codePoint) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80)
        length = 1, value = lead;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07;
    else
        return 0;
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;  // overlong, beyond Unicode, or a surrogate
    *codePoint = value;
    return length;
}

}  // namespace

QString fileNameFromBytes(const QByteArray& bytes) {
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        if (const int length = utf8SequenceAt(bytes, at, &codePoint)) {
            name.append(QString::fromUcs4(&codePoint, 1));
            at += length;
        } else {
            name.append(QChar(char16_t(kEscapedByteBase + static_cast<unsigned char>(bytes[at]))));
            ++at;
        }
    }
    return name;
}

QByteArray fileNameBytes(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        const QChar c = name[at];
        if (c.isHighSurrogate() && at + 1 < name.size() && name[at + 1].isLowSurrogate()) {
            bytes += name.mid(at, 2).toUtf8();
            ++at;
        } else if (c.unicode() >= kEscapedByteBase + 0x80 && c.unicode() <= kEscapedByteBase + 0xFF) {
            bytes += static_cast<char>(c.unicode() - kEscapedByteBase);
        } else if (c.isSurrogate()) {
            bytes += '?';  // no name read from the system holds one
        } else {
            bytes += QString(c).toUtf8();
        }
    }
    return bytes;
}

QString absoluteFileName(const QString& path) {
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    QByteArray folder(4096, '\0');
    while (!::getcwd(folder.data(), size_t(folder.size())) && errno == ERANGE)
        folder.resize(folder.size() * 2);
    return QDir::cleanPath(fileNameFromBytes(QByteArray(folder.constData())) + u'/' + path);
}

QString canonicalFileName(const QString& path) {
    char* resolved = ::realpath(fileNameBytes(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString name = fileNameFromBytes(QByteArray(resolved));
    std::free(resolved);
    return name;
}

QStringList argumentsFromBytes(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << fileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

std::optional<FileFacts> fileFacts(const QString& path) {
    struct stat info {};
    if (::stat(fileNameBytes(path).constData(), &info) != 0)
        return std::nullopt;
    return FileFacts{S_ISREG(info.st_mode), S_ISDIR(info.st_mode), qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool isRegularFile(const QString& path) {
    const std::optional<FileFacts> facts = fileFacts(path);
    return facts && facts->regular;
}

QStringList folderEntries(const QString& folder) {
    QStringList names;
    DIR* dir = ::opendir(fileNameBytes(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << fileNameFromBytes(name);
    }
    ::closedir(dir);
    return names;
}
