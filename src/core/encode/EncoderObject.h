#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

// What an output file says about its track: the title and number always,
// the disc's facts when a CDDB record is known (empty otherwise).
struct TrackTags {
    QString title = {};
    int trackNumber = 0;
    int trackTotal = 0;
    QString album = {};
    QString artist = {};
    QString year = {};
    QString genre = {};
};

// Raised by encoders and writers: a setting they cannot take, a file that
// cannot be created or written. what() is a one-line description.
class EncoderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One output file being written. PCM arrives as interleaved signed 16-bit
// stereo at 44100 Hz (CD audio); the encoder converts to what it writes.
// Until finish() the file has a temporary name; finish() completes it and
// gives it its name: the path asked for, or the next free name when another
// file took that one meanwhile. Destroying an unfinished session removes
// the partial file.
class EncoderSession {
public:
    virtual ~EncoderSession() = default;
    virtual void write(const int16_t* interleavedStereo, std::size_t frames) = 0;
    virtual void finish() = 0;
    // After finish(): the path of the finished file.
    virtual QString writtenPath() const = 0;
};

// The common encoder interface the CD engine's AttachEncoder takes. open()
// takes a snapshot of the encoder's current settings, so several tracks can be
// encoded at once, each with the settings of the job that queued it.
class EncoderObject {
public:
    virtual ~EncoderObject() = default;
    virtual std::unique_ptr<EncoderSession> open(const QString& path, const TrackTags& tags) = 0;
};
