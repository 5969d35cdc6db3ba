#include "core/convert/SourceDecoder.h"

#include "core/codecs/CodecParts.h"
#include "core/convert/FfmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

using namespace AudioFileCode;

[[noreturn]] void fail(int code, const QString& text) { throw AudioFileFailure{code, text}; }

// Opening with FFmpeg says little about why a path cannot be read; the file
// system says more. Failures say what is wrong with the source, not its
// name: whoever reports them names the file.
void checkReadable(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        fail(SourceMissing, QStringLiteral("does not exist"));
    if (info.isDir())
        fail(SourceUnreadable, QStringLiteral("is a folder"));
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        fail(SourceUnreadable, probe.errorString());
    if (probe.size() == 0)
        fail(SourceNotAudio, QStringLiteral("is empty"));
}

// The rates audio is recorded at. A header that gives another is damaged:
// resampling from far above would take the converter minutes, and from far
// below gigabytes (each second of 4 Hz "audio" is 44100 frames of CD audio).
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;

// How far short of its announced length a source may end before it counts
// as cut off: a few codec frames, or a quarter second.
int64_t truncationTolerance(int sampleRate, int frameSize) {
    return std::max<int64_t>(sampleRate / 4, 3LL * std::max(frameSize, 1152));
}

struct State {
    FormatInputPtr format;
    CodecContextPtr codec;
    SwrPtr converter;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    int streamIndex = -1;
    int rate = 0;
    int channels = 0;
    double duration = 0;
    int64_t announcedFrames = -1;  // -1 when the length is only an estimate
    int64_t decodedFrames = 0;
    int badPackets = 0;
    bool draining = false;
    bool ended = false;
    // Converted samples not handed out yet.
    std::vector<int16_t> pending;
    std::size_t pendingStart = 0;
    // The decoder output format the converter was set up for.
    int convRate = 0;
    int convFormat = -1;
    AVChannelLayout convLayout{};

    ~State() { av_channel_layout_uninit(&convLayout); }

    void open(const QString& path) {
        checkReadable(path);
        AVFormatContext* raw = nullptr;
        int result = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
        if (result < 0)
            fail(SourceNotAudio, ffmpegErrorText(result));
        format.reset(raw);
        result = avformat_find_stream_info(raw, nullptr);
        if (result < 0)
            fail(SourceNotAudio, ffmpegErrorText(result));
        const AVCodec* decoder = nullptr;
        streamIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (streamIndex == AVERROR_STREAM_NOT_FOUND)
            fail(SourceNotAudio, QStringLiteral("holds no audio"));
        if (streamIndex < 0 || !decoder)
            fail(SourceNoDecoder, QStringLiteral("no decoder for its audio"));
        AVStream* stream = raw->streams[streamIndex];
        codec.reset(avcodec_alloc_context3(decoder));
        if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
            avcodec_open2(codec.get(), decoder, nullptr) < 0)
            fail(SourceNoDecoder, QStringLiteral("the %1 decoder cannot be opened").arg(decoder->name));
        rate = codec->sample_rate;
        channels = codec->ch_layout.nb_channels;
        if (rate <= 0 || channels <= 0)
            fail(SourceNotAudio, QStringLiteral("the audio has no sample rate or channels"));
        if (rate < kMinSampleRate || rate > kMaxSampleRate)
            fail(SourceNotAudio,
                 QStringLiteral("its sample rate of %1 Hz is not one of real audio (%2 to %3 Hz)")
                     .arg(rate)
                     .arg(kMinSampleRate)
                     .arg(kMaxSampleRate));
        readLength(stream);
    }

    void readLength(const AVStream* stream) {
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            duration = stream->duration * av_q2d(stream->time_base);
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            duration = double(format->duration) / AV_TIME_BASE;
        // Only a length the file states (not one guessed from its size and
        // bit rate) can tell that the file was cut off.
        if (format->duration_estimation_method == AVFMT_DURATION_FROM_STREAM && duration > 0)
            announcedFrames = std::llround(duration * rate);
    }

    void setUpConverter(AVFrame* f) {
        if (converter && f->sample_rate == convRate && f->format == convFormat &&
            av_channel_layout_compare(&f->ch_layout, &convLayout) == 0)
            return;
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, channels);
        SwrContext* swr = nullptr;
        int result = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, rate, &f->ch_layout,
                                         AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (result >= 0)
            result = swr_init(swr);
        if (result < 0) {
            swr_free(&swr);
            fail(SourceReadFailed, QStringLiteral("cannot convert the decoded audio: %1").arg(ffmpegErrorText(result)));
        }
        converter.reset(swr);
        convRate = f->sample_rate;
        convFormat = f->format;
        av_channel_layout_uninit(&convLayout);
        av_channel_layout_copy(&convLayout, &f->ch_layout);
    }

    void appendConverted(const uint8_t** input, int frames) {
        const int capacity = swr_get_out_samples(converter.get(), frames);
        if (capacity <= 0)
            return;
        compactPending();
        const std::size_t offset = pending.size();
        pending.resize(offset + std::size_t(capacity) * std::size_t(channels));
        uint8_t* out = reinterpret_cast<uint8_t*>(pending.data() + offset);
        const int produced = swr_convert(converter.get(), &out, capacity, input, frames);
        if (produced < 0)
            fail(SourceReadFailed, QStringLiteral("converting the decoded audio failed: %1").arg(ffmpegErrorText(produced)));
        pending.resize(offset + std::size_t(produced) * std::size_t(channels));
        decodedFrames += produced;
    }

    void compactPending() {
        if (pendingStart == 0)
            return;
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(pendingStart));
        pendingStart = 0;
    }

    std::size_t available() const { return pending.size() - pendingStart; }

    // Decodes until more samples are pending or the stream has ended.
    void decodeMore() {
        while (!ended) {
            int result = avcodec_receive_frame(codec.get(), frame.get());
            if (result == 0) {
                setUpConverter(frame.get());
                appendConverted(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                av_frame_unref(frame.get());
                if (available() > 0)
                    return;
                continue;
            }
            if (result == AVERROR_EOF) {
                finishStream();
                return;
            }
            if (result != AVERROR(EAGAIN))
                ++badPackets;  // a damaged frame: skipped, as players do
            if (draining && result != AVERROR(EAGAIN)) {
                finishStream();
                return;
            }
            if (!draining)
                sendNextPacket();
        }
    }

    void sendNextPacket() {
        for (;;) {
            const int result = av_read_frame(format.get(), packet.get());
            if (result == AVERROR_EOF) {
                draining = true;
                avcodec_send_packet(codec.get(), nullptr);
                return;
            }
            if (result < 0)
                fail(SourceReadFailed, QStringLiteral("reading the source failed: %1").arg(ffmpegErrorText(result)));
            if (packet->stream_index != streamIndex) {
                av_packet_unref(packet.get());
                continue;
            }
            const int sent = avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN))
                ++badPackets;
            return;
        }
    }

    void finishStream() {
        if (converter)
            appendConverted(nullptr, 0);
        ended = true;
        if (decodedFrames == 0 && badPackets > 0)
            fail(SourceReadFailed, QStringLiteral("no frame of the source could be decoded"));
        if (announcedFrames > 0 &&
            decodedFrames < announcedFrames - truncationTolerance(rate, codec->frame_size))
            fail(SourceTruncated, QStringLiteral("the source ends after %1 of its %2 seconds")
                                      .arg(double(decodedFrames) / rate, 0, 'f', 1)
                                      .arg(duration, 0, 'f', 1));
    }
};

// The first audio stream of a file, decoded by FFmpeg.
class FfmpegSourceDecoder final : public SourceDecoder {
public:
    explicit FfmpegSourceDecoder(const QString& path) { d.open(path); }

    int sampleRate() const override { return d.rate; }
    int channels() const override { return d.channels; }
    double durationSeconds() const override { return d.duration; }

    std::vector<int16_t> read(int maxValues) override {
        const std::size_t wanted = std::size_t(std::max(maxValues, d.channels)) / std::size_t(d.channels) *
                                   std::size_t(d.channels);
        while (d.available() < wanted && !d.ended)
            d.decodeMore();
        const std::size_t count = std::min(wanted, d.available());
        const auto first = d.pending.begin() + std::ptrdiff_t(d.pendingStart);
        std::vector<int16_t> block(first, first + std::ptrdiff_t(count));
        d.pendingStart += count;
        return block;
    }

private:
    State d;
};

}  // namespace

std::unique_ptr<SourceDecoder> openFfmpegSource(const QString& path) {
    return std::make_unique<FfmpegSourceDecoder>(path);
}

// The facts of a sample file's audio, and whether its codec can be written
// into a WAVE file here.
AcmSampleFormat readFfmpegSampleFormat(const QString& path) {
    AcmSampleFormat sample;
    sample.path = path;
    AVFormatContext* raw = nullptr;
    if (path.isEmpty() || avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        throw AudioFileFailure{AudioFileCode::SampleUnusable, QStringLiteral("the sample file \"%1\" cannot be read").arg(path)};
    FormatInputPtr format(raw);
    avformat_find_stream_info(raw, nullptr);
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        throw AudioFileFailure{AudioFileCode::SampleUnusable, QStringLiteral("the sample file \"%1\" holds no audio").arg(path)};
    const AVCodecParameters* par = raw->streams[index]->codecpar;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
    sample.codecId = par->codec_id;
    sample.codecName = QString::fromUtf8(avcodec_get_name(par->codec_id));
    sample.codecLongName = descriptor && descriptor->long_name ? QString::fromUtf8(descriptor->long_name) : sample.codecName;
    sample.sampleRate = par->sample_rate;
    sample.channels = par->ch_layout.nb_channels;
    sample.bitsPerSample = par->bits_per_coded_sample;
    sample.blockAlign = par->block_align;
    sample.bitRate = par->bit_rate;
    const AVOutputFormat* wave = av_guess_format("wav", nullptr, nullptr);
    sample.encodable = sample.sampleRate > 0 && sample.channels > 0 && avcodec_find_encoder(par->codec_id) &&
                       avformat_query_codec(wave, par->codec_id, FF_COMPLIANCE_NORMAL) == 1;
    return sample;
}
