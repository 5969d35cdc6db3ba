// The codec module's entry point: the one symbol the module exports.
#include "core/codecs/CodecParts.h"
#include "core/convert/EncodedSink.h"
#include "core/convert/FfmpegSupport.h"
#include "core/convert/FileWriterSink.h"
#include "core/convert/PcmConverter.h"
#include "core/convert/SoxVoxFile.h"
#include "core/convert/SourceDecoder.h"
#include "core/encode/OutputFile.h"

namespace {

class Codecs final : public CodecModule {
public:
    Codecs() { setUpFfmpeg(); }

    std::unique_ptr<SourceDecoder> openSource(const QString& path) const override { return openFfmpegSource(path); }
    AcmSampleFormat readSampleFormat(const QString& path) const override { return readFfmpegSampleFormat(path); }
    std::unique_ptr<PcmConverter> makeConverter(int inRate, int inChannels, int outRate,
                                                int outChannels) const override {
        return makeSwrConverter(inRate, inChannels, outRate, outChannels);
    }
    std::unique_ptr<EncodedSink> makeFfmpegSink(const FfmpegOutput& output, const QString& path) const override {
        return ::makeFfmpegSink(output, path);
    }
    void checkFfmpegEncoder(const FfmpegOutput& output) const override { ::checkFfmpegEncoder(output); }
    std::unique_ptr<EncodedSink> makeVoxSink(const QString& path) const override {
        return std::make_unique<FileWriterSink<SoxVoxFile>>(path);
    }

    bool wmaAccepts(const WmaOutput& output) const override { return wmaEncoderAccepts(output); }
    std::unique_ptr<EncoderSession> openWma(const WmaOutput& output, std::unique_ptr<ByteOutput> file,
                                            const TrackTags& tags) const override {
        return openWmaSession(output, std::move(file), tags);
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const CodecModule* sonvaleCodecModule() {
    static const Codecs codecs;
    return &codecs;
}
