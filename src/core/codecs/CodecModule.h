#pragma once
// The codec module: the parts of the core that need FFmpeg or libsox (the
// converter's reader, resampler and FFmpeg writers, its VOX writer, the WMA
// encoder of extraction). They live in a shared module of their own that is
// loaded on first use, so that what needs none of them (the command line's
// tag commands, a rip to MP3) never maps those libraries.
#include "core/encode/EncoderObject.h"

#include <QString>
#include <memory>

struct AcmSampleFormat;
class ByteOutput;
class EncodedSink;
class PcmConverter;
class SourceDecoder;

// An FFmpeg encoder and muxer.
struct FfmpegOutput {
    int codecId = 0;          // AVCodecID
    const char* muxer = "";   // "wav", "asf", "mp2", "g726", "mulaw"
    int sampleRate = 0;
    int channels = 0;
    long long bitRate = 0;    // bit/s; 0: the codec's own
    int bitsPerCodedSample = 0;
    int blockAlign = 0;
};

// A WMA output of extraction.
struct WmaOutput {
    int sampleRate = 0;
    int kbps = 0;
    bool stereo = true;
};

// What the module offers. Failures of the converter's parts throw
// AudioFileFailure, of the WMA encoder EncoderError.
class CodecModule {
public:
    // The converter's reader: the first audio stream of a file.
    virtual std::unique_ptr<SourceDecoder> openSource(const QString& path) const = 0;
    // The facts of an ACM sample file's audio.
    virtual AcmSampleFormat readSampleFormat(const QString& path) const = 0;
    virtual std::unique_ptr<PcmConverter> makeConverter(int inRate, int inChannels, int outRate,
                                                        int outChannels) const = 0;
    virtual std::unique_ptr<EncodedSink> makeFfmpegSink(const FfmpegOutput& output, const QString& path) const = 0;
    // Opens and closes the encoder; throws SettingRefused when it refuses.
    virtual void checkFfmpegEncoder(const FfmpegOutput& output) const = 0;
    virtual std::unique_ptr<EncodedSink> makeVoxSink(const QString& path) const = 0;

    // Whether the WMA encoder takes the output (by opening it so).
    virtual bool wmaAccepts(const WmaOutput& output) const = 0;
    // A WMA track in ASF, written into `file`, which the session owns.
    virtual std::unique_ptr<EncoderSession> openWma(const WmaOutput& output, std::unique_ptr<ByteOutput> file,
                                                    const TrackTags& tags) const = 0;

protected:
    ~CodecModule() = default;
};

// The module cannot be loaded (an installation without it, or a library it
// needs missing). what() names the reason.
class CodecModuleMissing : public EncoderError {
public:
    using EncoderError::EncoderError;
};

// The module, loaded on the first call (any thread). Throws
// CodecModuleMissing when it cannot be loaded.
const CodecModule& codecModule();
// Whether the module's file is where codecModule() looks for it, found
// without loading it (for the start-up check, which must not load FFmpeg).
bool codecModuleFound();
// The same for the audio file component: the failure to load it is thrown
// as an AudioFileFailure of `code`.
const CodecModule& codecModuleFor(int code);

// The name the module's file has in the build and the installation, and the
// function it exports.
inline constexpr const char* kCodecModuleFile = "libsonvale_codecs.so";
inline constexpr const char* kCodecModuleEntry = "sonvaleCodecModule";
