// Outputs written by FFmpeg's encoders and muxers: MPEG Layer 2, WAVE (PCM,
// Microsoft ADPCM, GSM and the codecs of ACM samples), Windows Media in ASF,
// raw G.726 and raw u-law.
#include "core/codecs/CodecParts.h"
#include "core/convert/EncodedSink.h"
#include "core/convert/FfmpegSupport.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include <QFile>
#include <algorithm>
#include <vector>

namespace {

using namespace AudioFileCode;

struct FifoFree {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct OutputFormatFree {
    void operator()(AVFormatContext* c) const {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

// Frames handed to encoders that take any frame size.
constexpr int kVariableFrameSize = 4096;

void check(int result, int code, const char* action) {
    if (result < 0)
        throw AudioFileFailure{code, QStringLiteral("%1: %2").arg(action, ffmpegErrorText(result))};
}

CodecContextPtr openEncoder(const FfmpegOutput& out) {
    const AVCodec* codec = avcodec_find_encoder(AVCodecID(out.codecId));
    if (!codec)
        throw AudioFileFailure{FormatNotWritable, QStringLiteral("no encoder here for codec %1")
                                                      .arg(avcodec_get_name(AVCodecID(out.codecId)))};
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        throw AudioFileFailure{EncodeFailed, QStringLiteral("out of memory")};
    context->sample_rate = out.sampleRate;
    av_channel_layout_default(&context->ch_layout, out.channels);
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    context->time_base = AVRational{1, out.sampleRate};
    if (out.bitRate > 0)
        context->bit_rate = out.bitRate;
    if (out.bitsPerCodedSample > 0)
        context->bits_per_coded_sample = out.bitsPerCodedSample;
    if (out.blockAlign > 0)
        context->block_align = out.blockAlign;
    const int result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0)
        throw AudioFileFailure{SettingRefused, QStringLiteral("the %1 encoder refuses %2 Hz, %3 channel(s)%4: %5")
                                                   .arg(codec->name)
                                                   .arg(out.sampleRate)
                                                   .arg(out.channels)
                                                   .arg(out.bitRate > 0 ? QStringLiteral(", %1 bit/s").arg(out.bitRate)
                                                                        : QString())
                                                   .arg(ffmpegErrorText(result))};
    return context;
}

class FfmpegSink : public EncodedSink {
public:
    FfmpegSink(const FfmpegOutput& out, const QString& path) : codec_(openEncoder(out)) {
        AVFormatContext* format = nullptr;
        check(avformat_alloc_output_context2(&format, nullptr, out.muxer, nullptr), EncodeFailed,
              "setting up the container");
        format_.reset(format);
        AVStream* stream = avformat_new_stream(format, nullptr);
        if (!stream)
            throw AudioFileFailure{EncodeFailed, QStringLiteral("out of memory")};
        stream->time_base = codec_->time_base;
        check(avcodec_parameters_from_context(stream->codecpar, codec_.get()), EncodeFailed, "describing the stream");
        check(avio_open(&format->pb, QFile::encodeName(path).constData(), AVIO_FLAG_WRITE), TargetUnwritable,
              "creating the output");
        check(avformat_write_header(format, nullptr), WriteFailed, "writing the header");
        frameSize_ = (codec_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || codec_->frame_size <= 0
                         ? kVariableFrameSize
                         : codec_->frame_size;
        fixedFrames_ = !(codec_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && codec_->frame_size > 0;
        setUpSampleFormat();
    }

    void write(const int16_t* interleaved, int frames) override {
        const uint8_t* input = reinterpret_cast<const uint8_t*>(interleaved);
        toFifo(&input, frames);
        encodeFromFifo(false);
    }

    void finish() override {
        encodeFromFifo(true);
        sendFrame(nullptr);
        check(av_write_trailer(format_.get()), WriteFailed, "completing the file");
        check(avio_closep(&format_->pb), WriteFailed, "closing the file");
    }

private:
    // The encoder's own sample layout, converted from interleaved 16-bit.
    void setUpSampleFormat() {
        SwrContext* swr = nullptr;
        check(swr_alloc_set_opts2(&swr, &codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate,
                                  &codec_->ch_layout, AV_SAMPLE_FMT_S16, codec_->sample_rate, 0, nullptr),
              EncodeFailed, "setting up the sample conversion");
        converter_.reset(swr);
        check(swr_init(swr), EncodeFailed, "setting up the sample conversion");
        fifo_.reset(av_audio_fifo_alloc(codec_->sample_fmt, codec_->ch_layout.nb_channels, frameSize_));
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!fifo_ || !frame_ || !packet_)
            throw AudioFileFailure{EncodeFailed, QStringLiteral("out of memory")};
    }

    void toFifo(const uint8_t** input, int frames) {
        const int channels = codec_->ch_layout.nb_channels;
        const int planes = av_sample_fmt_is_planar(codec_->sample_fmt) ? channels : 1;
        const int bytesPerPlane = av_samples_get_buffer_size(nullptr, planes == 1 ? channels : 1, frames,
                                                             codec_->sample_fmt, 1);
        scratch_.resize(std::size_t(std::max(bytesPerPlane, 0)) * std::size_t(planes));
        std::vector<uint8_t*> pointers(static_cast<std::size_t>(planes));
        for (int p = 0; p < planes; ++p)
            pointers[std::size_t(p)] = scratch_.data() + std::size_t(p) * std::size_t(bytesPerPlane);
        const int converted = swr_convert(converter_.get(), pointers.data(), frames, input, frames);
        check(converted, EncodeFailed, "converting samples");
        if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(pointers.data()), converted) < converted)
            throw AudioFileFailure{EncodeFailed, QStringLiteral("out of memory")};
    }

    // Encodes whole frames; at the end also the rest, padded with silence
    // for encoders that take whole frames only.
    void encodeFromFifo(bool atEnd) {
        while (av_audio_fifo_size(fifo_.get()) >= frameSize_ || (atEnd && av_audio_fifo_size(fifo_.get()) > 0)) {
            const int take = std::min(av_audio_fifo_size(fifo_.get()), frameSize_);
            const bool padded = fixedFrames_ && !(codec_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
            frame_->nb_samples = padded ? frameSize_ : take;
            frame_->format = codec_->sample_fmt;
            frame_->sample_rate = codec_->sample_rate;
            check(av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout), EncodeFailed, "describing a frame");
            check(av_frame_get_buffer(frame_.get(), 0), EncodeFailed, "allocating a frame");
            av_samples_set_silence(frame_->extended_data, 0, frame_->nb_samples, codec_->ch_layout.nb_channels,
                                   codec_->sample_fmt);
            if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->extended_data), take) < take)
                throw AudioFileFailure{EncodeFailed, QStringLiteral("reading the sample queue failed")};
            frame_->pts = nextPts_;
            nextPts_ += frame_->nb_samples;
            sendFrame(frame_.get());
            av_frame_unref(frame_.get());
        }
    }

    void sendFrame(AVFrame* frame) {
        check(avcodec_send_frame(codec_.get(), frame), EncodeFailed, "encoding");
        for (;;) {
            const int result = avcodec_receive_packet(codec_.get(), packet_.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            check(result, EncodeFailed, "encoding");
            packet_->stream_index = 0;
            av_packet_rescale_ts(packet_.get(), codec_->time_base, format_->streams[0]->time_base);
            check(av_interleaved_write_frame(format_.get(), packet_.get()), WriteFailed, "writing");
        }
    }

    CodecContextPtr codec_;
    std::unique_ptr<AVFormatContext, OutputFormatFree> format_;
    SwrPtr converter_;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo_;
    FramePtr frame_;
    PacketPtr packet_;
    std::vector<uint8_t> scratch_;
    int frameSize_ = kVariableFrameSize;
    bool fixedFrames_ = false;
    int64_t nextPts_ = 0;
};

}  // namespace

std::unique_ptr<EncodedSink> makeFfmpegSink(const FfmpegOutput& output, const QString& path) {
    return std::make_unique<FfmpegSink>(output, path);
}

void checkFfmpegEncoder(const FfmpegOutput& output) {
    openEncoder(output);
}
