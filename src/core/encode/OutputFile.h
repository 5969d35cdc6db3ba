#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Where an encoder's bytes go, as the codec module's encoders see it: they
// write through this, so they need none of the core's code.
class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    virtual void write(const void* data, std::size_t size) = 0;
    // Moves the write position: whence as for fseek. Returns the new position.
    virtual std::int64_t seek(std::int64_t offset, int whence) = 0;
    // Flushes and closes; from here on the output stays.
    virtual void complete() = 0;
};

// The file an encoder writes. It is created (or emptied) when constructed and
// kept only once complete() succeeds: a file given up half-written, by an
// error or by destroying it early, is removed, so no broken file is left.
// Every failure throws EncoderError naming the path and the reason.
class OutputFile : public ByteOutput {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t size) override;
    std::int64_t seek(std::int64_t offset, int whence) override;
    std::int64_t position() const;
    void complete() override;

    const QString& path() const { return path_; }

private:
    [[noreturn]] void fail(const char* action) const;

    QString path_;
    std::FILE* file_ = nullptr;
    bool completed_ = false;
};
