#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>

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
class OutputFile {
public:
    explicit OutputFile(const QString& finalPath);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t size);
    // Moves the write position: whence as for fseek. Returns the new position.
    std::int64_t seek(std::int64_t offset, int whence);
    std::int64_t position() const;
    std::int64_t size() const;
    // Flushes, syncs and closes the file, then gives it its final name; from
    // here on the file stays.
    void complete();

    // The final name asked for, or after complete() the one the file got.
    const QString& path() const { return path_; }
    const QString& temporaryPath() const { return temporaryPath_; }

private:
    void createTemporaryFile();
    void publish();
    [[noreturn]] void fail(const QString& action) const;

    QString path_;
    QString folder_;
    QString temporaryPath_;
    std::FILE* file_ = nullptr;
    bool completed_ = false;
};

// Removes the temporary files that jobs which no longer run left in the
// folder (a program killed mid-track): only files named as OutputFile names
// them whose process is gone and whose lock nobody holds.
void RemoveAbandonedOutputFiles(const QString& folder);
