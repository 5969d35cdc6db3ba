// A scratch folder for fuzz targets whose reader takes a file: in /dev/shm
// when there is one, so the files cost no disk.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace FuzzScratch {

inline const QTemporaryDir& folder() {
    static const QTemporaryDir dir(QDir(QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath())
                                       .filePath("sonvale-fuzz-XXXXXX"));
    return dir;
}

// Writes `bytes` as the file `name` of the scratch folder; its path.
inline QString write(const QString& name, const QByteArray& bytes) {
    const QString path = folder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace FuzzScratch
