#pragma once
// File names as the system gives them: bytes, not always valid UTF-8 (a name
// written under another locale, or copied from an old disc). Qt turns such
// bytes into U+FFFD and can then neither open the file nor list it, so the
// program keeps them itself: a name reads as its UTF-8 text, and each byte
// that is not part of valid UTF-8 is kept as the lone surrogate
// U+DC80..U+DCFF (0x80..0xFF), so that every name goes back to its very
// bytes. A name that is valid UTF-8 is the same text as Qt's.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

QString fileNameFromBytes(const QByteArray& bytes);
QByteArray fileNameBytes(const QString& name);

// `path` made absolute against the current folder, and cleaned.
QString absoluteFileName(const QString& path);

// The path with every link resolved, made absolute; empty when it does not
// exist.
QString canonicalFileName(const QString& path);

// The program's command-line arguments after argv[0], as file names.
QStringList argumentsFromBytes(int argc, char** argv);

// What stat() says of a path: none when it does not exist or cannot be
// examined.
struct FileFacts {
    bool regular = false;
    bool folder = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;  // nanoseconds since the epoch
};
std::optional<FileFacts> fileFacts(const QString& path);
bool isRegularFile(const QString& path);

// The names of the entries of `folder` (not "." and ".."), in the order the
// system gives them; none when it cannot be read.
QStringList folderEntries(const QString& folder);
