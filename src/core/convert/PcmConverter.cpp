#include "core/convert/PcmConverter.h"

#include "core/codecs/CodecParts.h"
#include "core/convert/FfmpegSupport.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

class SwrConverter final : public PcmConverter {
public:
    SwrConverter(int inRate, int inChannels, int outRate, int outChannels);
    const std::vector<int16_t>& convert(const int16_t* interleaved, int frames) override;
    int outChannels() const override { return outChannels_; }

private:
    SwrPtr swr_;
    int inChannels_;
    int outChannels_;
    std::vector<int16_t> out_;
};

SwrConverter::SwrConverter(int inRate, int inChannels, int outRate, int outChannels)
    : inChannels_(inChannels), outChannels_(outChannels) {
    if (inRate == outRate && inChannels == outChannels)
        return;
    AVChannelLayout in, out;
    av_channel_layout_default(&in, inChannels);
    av_channel_layout_default(&out, outChannels);
    SwrContext* swr = nullptr;
    int result = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, outRate, &in, AV_SAMPLE_FMT_S16, inRate, 0,
                                     nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (result >= 0)
        result = swr_init(swr);
    swr_.reset(swr);
    if (result < 0)
        throw AudioFileFailure{AudioFileCode::EncodeFailed,
                               QStringLiteral("cannot convert %1 Hz, %2 channel(s) to %3 Hz, %4 channel(s): %5")
                                   .arg(inRate)
                                   .arg(inChannels)
                                   .arg(outRate)
                                   .arg(outChannels)
                                   .arg(ffmpegErrorText(result))};
}

const std::vector<int16_t>& SwrConverter::convert(const int16_t* interleaved, int frames) {
    if (!swr_) {
        out_.assign(interleaved, interleaved + (interleaved ? std::size_t(frames) * std::size_t(inChannels_) : 0));
        return out_;
    }
    const int capacity = swr_get_out_samples(swr_.get(), interleaved ? frames : 0);
    out_.resize(std::size_t(std::max(capacity, 0)) * std::size_t(outChannels_));
    if (capacity <= 0)
        return out_;
    uint8_t* output = reinterpret_cast<uint8_t*>(out_.data());
    const uint8_t* input = reinterpret_cast<const uint8_t*>(interleaved);
    const int produced = swr_convert(swr_.get(), &output, capacity, interleaved ? &input : nullptr,
                                     interleaved ? frames : 0);
    if (produced < 0)
        throw AudioFileFailure{AudioFileCode::EncodeFailed,
                               QStringLiteral("resampling failed: %1").arg(ffmpegErrorText(produced))};
    out_.resize(std::size_t(produced) * std::size_t(outChannels_));
    return out_;
}

}  // namespace

std::unique_ptr<PcmConverter> makeSwrConverter(int inRate, int inChannels, int outRate, int outChannels) {
    return std::make_unique<SwrConverter>(inRate, inChannels, outRate, outChannels);
}
