#pragma once
#include "core/convert/TrueSpeechEncoder.h"

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>

// Writes 8000 Hz mono int16 samples as a TrueSpeech WAVE file: format tag
// 0x0022, 32-byte blocks of 240 samples, the format's 32 extra header bytes
// (revision 1, 240 samples per block) and a `fact` chunk with the number of
// samples written.
//
// A file that is not finished is not kept: a failed write or finish removes
// it (and says why in *error), as do abort() and destroying the writer early.
class TrueSpeechWaveFile {
public:
    TrueSpeechWaveFile() = default;
    ~TrueSpeechWaveFile();
    TrueSpeechWaveFile(const TrueSpeechWaveFile&) = delete;
    TrueSpeechWaveFile& operator=(const TrueSpeechWaveFile&) = delete;

    // Creates the file, or empties an existing one (the caller chooses the
    // name). A file still open from before is abandoned first.
    bool open(const QString& path, QString* error);
    // Encodes the samples; any count, in as many calls as the caller likes.
    bool write(const int16_t* samples, qint64 count, QString* error);
    // Pads the last frame with silence, writes the sizes and the sample
    // count, and closes the file.
    bool finish(QString* error);
    // Closes and removes the file.
    void abort();

    bool isOpen() const { return file_.isOpen(); }

private:
    bool writeBlocks(const uint8_t* blocks, qint64 size, QString* error);
    bool encodePending(QString* error);
    bool fail(QString* error, const QString& what);

    QFile file_;
    TrueSpeechEncoder encoder_;
    std::array<int16_t, TrueSpeechEncoder::FrameSamples> pending_{};
    int pendingCount_ = 0;
    qint64 sampleCount_ = 0;
    qint64 dataBytes_ = 0;
};
