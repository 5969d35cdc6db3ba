#include "core/disc/TitleCache.h"

#include "core/files/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

namespace {

// A cache file holds one short line per track; anything past this is not a
// file the program wrote and is not read.
constexpr qint64 kMaxCacheFileBytes = 1 << 20;

// Lines end at CR LF; a CR or LF on its own belongs to the title.
QList<QByteArray> splitAtCrLf(const QByteArray& content) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype end; (end = content.indexOf("\r\n", start)) >= 0; start = end + 2)
        lines << content.mid(start, end - start);
    lines << content.mid(start);
    return lines;
}

// Windows-1252's characters for the bytes 0x80 to 0x9F; the five bytes it
// leaves undefined keep their C1 control character, as Windows reads them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        text += (code >= 0x80 && code < 0xA0) ? QChar(kWindows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

// Files of this program are UTF-8; a line that is not is one that older
// versions wrote in the Windows code page.
QString decodeTitle(const QByteArray& line) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString title = utf8(line);
    return utf8.hasError() ? fromWindows1252(line) : title;
}

}  // namespace

QString TitleCacheFolder() { return QDir(AppPaths::userDataDir()).filePath(QStringLiteral("CDDB")); }

QString TitleCacheFile(const QString& discId) {
    return QDir(TitleCacheFolder()).filePath(discId + QStringLiteral(".db"));
}

bool WriteTitleCacheFile(const QString& path, const QStringList& titles) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& title : titles) {
        file.write(title.toUtf8());
        file.write("\r\n");
    }
    return file.commit();
}

bool ReadTitleCacheFile(const QString& path, QStringList& titles) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reading asks for no more than the file holds: a read of the whole limit
    // would allocate it for every small file.
    const QByteArray content = file.read(std::min(file.size(), kMaxCacheFileBytes));
    qsizetype row = 0;
    for (const QByteArray& line : splitAtCrLf(content)) {
        if (line.isEmpty())
            continue;
        if (row < titles.size())
            titles[row] = decodeTitle(line);
        ++row;
    }
    return true;
}
