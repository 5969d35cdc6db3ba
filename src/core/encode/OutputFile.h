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
    // After complete(): the name the output got.
    virtual QString writtenPath() const = 0;
};

// The file an encoder writes for one track. It is written under a temporary
// name in the track's folder (".sonvale-rip-<pid>-<random>.part", locked
// while this object holds it) and gets its final name only in complete(),
// once it is whole and closed, by a rename that never replaces a file: when
// another file took the name meanwhile, the file gets the next free name by
// the existing-file rule (blanks before the extension). So no file under a
// final name is ever partial, and no file is ever replaced. A file given up
// half-written, by an error or by destroying this object early, is removed.
// Every failure throws EncoderError with a one-line reason that names the
// folder (the same for every track of a job) and the system's reason.
class OutputFile : public ByteOutput {
public:
    explicit OutputFile(const QString& finalPath);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t size) override;
    std::int64_t seek(std::int64_t offset, int whence) override;
    std::int64_t position() const;
    std::int64_t size() const;
    // Flushes, syncs and closes the file, then gives it its final name; from
    // here on the file stays.
    void complete() override;

    // The final name asked for, or after complete() the one the file got.
    const QString& path() const { return path_; }
    QString writtenPath() const override { return path_; }
    const QString& temporaryPath() const { return temporaryPath_; }

private:
    void createTemporaryFile();
    void startWriteback();
    void publish();
    [[noreturn]] void fail(const QString& action) const;

    QString path_;
    QString folder_;
    QString temporaryPath_;
    std::FILE* file_ = nullptr;
    std::size_t unsyncedBytes_ = 0;  // written since the last writeback began
    bool completed_ = false;
};

// Removes the temporary files that jobs which no longer run left in the
// folder (a program killed mid-track): only files named as OutputFile names
// them whose process is gone and whose lock nobody holds.
void RemoveAbandonedOutputFiles(const QString& folder);
