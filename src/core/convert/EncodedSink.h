#pragma once
#include "core/convert/AudioFileError.h"
#include "core/convert/Mp3Settings.h"
#include "core/convert/WriterFormat.h"

#include <QString>
#include <cstdint>
#include <memory>

// An encoder writing one output file. It takes interleaved 16-bit samples at
// the format's outputRate() and outputChannels(). Every failure throws
// AudioFileFailure. Destroying a sink that was not finished closes its file
// without completing it; the caller removes the file.
class EncodedSink {
public:
    virtual ~EncodedSink() = default;
    virtual void write(const int16_t* interleaved, int frames) = 0;
    // Flushes the encoder and completes the file.
    virtual void finish() = 0;
};

// The sink that writes `format` into the (already created, empty) file at
// `path`. Throws FormatNotWritable for an ACM sample whose codec nothing
// here encodes.
std::unique_ptr<EncodedSink> makeSink(const WriterFormat& format, const Mp3Settings& mp3, const QString& path);

// For the formats FFmpeg writes: opens and closes the encoder, throwing
// SettingRefused with its reason when it refuses the format. Other formats
// pass.
void checkEncoderAccepts(const WriterFormat& format);

// The encoders behind makeSink.
std::unique_ptr<EncodedSink> makeLameSink(const Mp3Settings& settings, int sampleRate, int channels,
                                          const QString& path);
std::unique_ptr<EncodedSink> makeVorbisSink(const VorbisSettings& settings, const QString& path);

// Whether libvorbisenc takes the settings.
bool vorbisAccepts(const VorbisSettings& settings);
