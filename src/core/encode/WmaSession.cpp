// The WMA encoder of extraction on FFmpeg's WMA version 2 encoder, writing
// an ASF file: part of the codec module.
#include "core/codecs/CodecParts.h"
#include "core/convert/FfmpegSupport.h"
#include "core/encode/OutputFile.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <exception>
#include <vector>

namespace {

constexpr int kCdSampleRate = 44100;
constexpr std::size_t kFramesPerCall = 8192;
constexpr int kIoBufferSize = 64 * 1024;

struct FifoFree {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct FormatContextFree {
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
struct IoContextFree {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

[[noreturn]] void reject(const QString& reason) {
    throw EncoderError(("WMA: " + reason).toStdString());
}

void check(int result, const char* action) {
    if (result < 0)
        reject(QString("%1 failed: %2").arg(action, ffmpegErrorText(result)));
}

enum class Refusal { Logged, Quiet };

// The WMA encoder opened for one output format, or null when it refuses it.
// A quiet refusal (asking what the encoder can do) leaves FFmpeg's log
// alone.
CodecContextPtr openWmaCodec(int sampleRate, int kbps, bool stereo, Refusal refusal = Refusal::Logged) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec || sampleRate <= 0 || kbps <= 0)
        return nullptr;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return nullptr;
    context->sample_rate = sampleRate;
    context->bit_rate = kbps * 1000L;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->time_base = AVRational{1, sampleRate};
    av_channel_layout_default(&context->ch_layout, stereo ? 2 : 1);
    if (refusal == Refusal::Quiet)
        context->log_level_offset = AV_LOG_TRACE;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

QString channelText(bool stereo) {
    return stereo ? "stereo" : "mono";
}

class WmaSession : public EncoderSession {
public:
    WmaSession(CodecContextPtr codec, std::unique_ptr<ByteOutput> file, const TrackTags& tags)
        : file_(std::move(file)), codec_(std::move(codec)) {
        setUpResampler();
        setUpContainer(tags);
    }

    void write(const int16_t* interleavedStereo, std::size_t frames) override {
        while (frames > 0) {
            const std::size_t chunk = std::min(frames, kFramesPerCall);
            const auto* input = reinterpret_cast<const uint8_t*>(interleavedStereo);
            resampleIntoFifo(&input, static_cast<int>(chunk));
            encodeFullFrames();
            interleavedStereo += chunk * 2;
            frames -= chunk;
        }
    }

    void finish() override {
        while (resampleIntoFifo(nullptr, 0) > 0) {
        }
        flushEncoderDelay();
        encodeFullFrames();
        check(avcodec_send_frame(codec_.get(), nullptr), "Finishing the encoder");
        writeEncodedPackets();
        checkWritten(av_write_trailer(format_.get()), "Writing the ASF index");
        avio_flush(io_.get());
        checkWritten(io_->error, "Writing the file");
        file_->complete();
    }

    QString writtenPath() const override { return file_->writtenPath(); }

private:
    void setUpResampler() {
        AVChannelLayout cdLayout = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* swr = nullptr;
        check(swr_alloc_set_opts2(&swr, &codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate,
                                  &cdLayout, AV_SAMPLE_FMT_S16, kCdSampleRate, 0, nullptr),
              "Setting up the resampler");
        resampler_.reset(swr);
        check(swr_init(swr), "Setting up the resampler");
        fifo_.reset(av_audio_fifo_alloc(codec_->sample_fmt, codec_->ch_layout.nb_channels, codec_->frame_size));
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!fifo_ || !frame_ || !packet_)
            reject("out of memory");
    }

    void setUpContainer(const TrackTags& tags) {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        io_.reset(avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &WmaSession::writeToFile,
                                     &WmaSession::seekInFile));
        if (!io_) {
            av_free(buffer);
            reject("out of memory");
        }
        AVFormatContext* format = nullptr;
        check(avformat_alloc_output_context2(&format, nullptr, "asf", nullptr), "Setting up the ASF writer");
        format_.reset(format);
        format->pb = io_.get();
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        stream_ = avformat_new_stream(format, nullptr);
        if (!stream_)
            reject("out of memory");
        stream_->time_base = codec_->time_base;
        check(avcodec_parameters_from_context(stream_->codecpar, codec_.get()), "Describing the stream");
        setMetadata(tags);
        checkWritten(avformat_write_header(format, nullptr), "Writing the ASF header");
    }

    void setMetadata(const TrackTags& tags) {
        const auto set = [this](const char* key, const QString& value) {
            if (!value.isEmpty())
                av_dict_set(&format_->metadata, key, value.toUtf8().constData(), 0);
        };
        set("title", tags.title);
        set("track", QString::number(tags.trackNumber));
        set("album", tags.album);
        set("artist", tags.artist);
        set("date", tags.year);
        set("genre", tags.genre);
    }

    // Converts CD audio (or, given no input, what the resampler still holds)
    // into the encoder's format. Returns the samples produced.
    int resampleIntoFifo(const uint8_t** input, int frames) {
        const int capacity = swr_get_out_samples(resampler_.get(), frames);
        if (capacity <= 0)
            return 0;
        const int channels = codec_->ch_layout.nb_channels;
        std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels),
                                               std::vector<float>(static_cast<std::size_t>(capacity)));
        std::vector<uint8_t*> planePointers;
        for (auto& plane : planes)
            planePointers.push_back(reinterpret_cast<uint8_t*>(plane.data()));
        const int produced = swr_convert(resampler_.get(), planePointers.data(), capacity, input, frames);
        check(produced, "Resampling");
        if (produced > 0 &&
            av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planePointers.data()), produced) < produced)
            reject("out of memory");
        return produced;
    }

    // A decoder drops the encoder's delay (its initial padding) from the
    // start, so the track's last samples come out only when that much more
    // is encoded: silence of that length follows the audio, and the last
    // frame is filled up with silence (the encoder takes whole frames only).
    // The decoded file is then at least the track's length and less than
    // one frame longer.
    void flushEncoderDelay() {
        const int delayed = av_audio_fifo_size(fifo_.get()) + codec_->initial_padding;
        const int frame = codec_->frame_size;
        appendSilence(codec_->initial_padding + (frame - delayed % frame) % frame);
    }

    void appendSilence(int samples) {
        if (samples <= 0)
            return;
        std::vector<std::vector<float>> silence(static_cast<std::size_t>(codec_->ch_layout.nb_channels),
                                                std::vector<float>(static_cast<std::size_t>(samples)));
        std::vector<void*> pointers;
        for (auto& plane : silence)
            pointers.push_back(plane.data());
        if (av_audio_fifo_write(fifo_.get(), pointers.data(), samples) < samples)
            reject("out of memory");
    }

    void encodeFullFrames() {
        while (av_audio_fifo_size(fifo_.get()) >= codec_->frame_size) {
            av_frame_unref(frame_.get());
            frame_->nb_samples = codec_->frame_size;
            frame_->format = codec_->sample_fmt;
            frame_->sample_rate = codec_->sample_rate;
            check(av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout), "Preparing a frame");
            check(av_frame_get_buffer(frame_.get(), 0), "Preparing a frame");
            av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->data), codec_->frame_size);
            frame_->pts = samplesEncoded_;
            samplesEncoded_ += codec_->frame_size;
            check(avcodec_send_frame(codec_.get(), frame_.get()), "Encoding");
            writeEncodedPackets();
        }
    }

    void writeEncodedPackets() {
        for (;;) {
            const int result = avcodec_receive_packet(codec_.get(), packet_.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            check(result, "Encoding");
            av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            checkWritten(av_interleaved_write_frame(format_.get(), packet_.get()), "Writing audio");
        }
    }

    // A failure of the file itself is reported with the file's own reason.
    void checkWritten(int result, const char* action) {
        if (result < 0 && !fileError_.empty())
            throw EncoderError(fileError_);
        check(result, action);
    }

    static int writeToFile(void* opaque, uint8_t* data, int size) {
        auto* session = static_cast<WmaSession*>(opaque);
        try {
            session->file_->write(data, static_cast<std::size_t>(size));
            return size;
        } catch (const std::exception& error) {
            session->fileError_ = error.what();
            return AVERROR(EIO);
        }
    }

    static int64_t seekInFile(void* opaque, int64_t offset, int whence) {
        auto* session = static_cast<WmaSession*>(opaque);
        if (whence & AVSEEK_SIZE)
            return -1;
        try {
            return session->file_->seek(offset, whence & ~AVSEEK_FORCE);
        } catch (const std::exception& error) {
            session->fileError_ = error.what();
            return AVERROR(EIO);
        }
    }

    std::unique_ptr<ByteOutput> file_;
    std::string fileError_;
    CodecContextPtr codec_;
    SwrPtr resampler_;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo_;
    FramePtr frame_;
    PacketPtr packet_;
    std::unique_ptr<AVIOContext, IoContextFree> io_;
    std::unique_ptr<AVFormatContext, FormatContextFree> format_;
    AVStream* stream_ = nullptr;
    int64_t samplesEncoded_ = 0;
};

}  // namespace

bool wmaEncoderAccepts(const WmaOutput& output) {
    return openWmaCodec(output.sampleRate, output.kbps, output.stereo, Refusal::Quiet) != nullptr;
}

std::unique_ptr<EncoderSession> openWmaSession(const WmaOutput& output, std::unique_ptr<ByteOutput> file,
                                               const TrackTags& tags) {
    CodecContextPtr codec = openWmaCodec(output.sampleRate, output.kbps, output.stereo);
    if (!codec)
        reject(QString("the encoder cannot write %1 Hz %2 at %3 kbit/s")
                   .arg(output.sampleRate)
                   .arg(channelText(output.stereo))
                   .arg(output.kbps));
    return std::make_unique<WmaSession>(std::move(codec), std::move(file), tags);
}
