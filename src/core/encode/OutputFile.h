#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The file an encoder writes. It is created (or emptied) when constructed and
// kept only once complete() succeeds: a file given up half-written, by an
// error or by destroying it early, is removed, so no broken file is left.
// Every failure throws EncoderError naming the path and the reason.
class OutputFile {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t size);
    // Moves the write position: whence as for fseek. Returns the new position.
    std::int64_t seek(std::int64_t offset, int whence);
    std::int64_t position() const;
    // Flushes and closes; from here on the file stays.
    void complete();

    const QString& path() const { return path_; }

private:
    [[noreturn]] void fail(const char* action) const;

    QString path_;
    std::FILE* file_ = nullptr;
    bool completed_ = false;
};
