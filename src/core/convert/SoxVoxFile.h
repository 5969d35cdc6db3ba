#pragma once
#include <QString>
#include <QtGlobal>
#include <cstdint>

struct sox_format_t;

// A VOX (OKI ADPCM, 4 bits a sample) file of 8000 Hz mono, written by
// libsox. The file has no header.
class SoxVoxFile {
public:
    SoxVoxFile() = default;
    ~SoxVoxFile();
    SoxVoxFile(const SoxVoxFile&) = delete;
    SoxVoxFile& operator=(const SoxVoxFile&) = delete;

    bool open(const QString& path, QString* error);
    bool write(const int16_t* samples, qint64 count, QString* error);
    bool finish(QString* error);
    // Closes the file without completing it; the caller removes it.
    void abort();

private:
    sox_format_t* file_ = nullptr;
};
