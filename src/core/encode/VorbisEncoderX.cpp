#include "core/encode/VorbisEncoderX.h"

#include "core/encode/OutputFile.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <QRandomGenerator>
#include <algorithm>

namespace {

constexpr int kCdSampleRate = 44100;
constexpr int kChannels = 2;
constexpr std::size_t kFramesPerCall = 4096;

[[noreturn]] void reject(const QString& reason) {
    throw EncoderError(("Ogg Vorbis: " + reason).toStdString());
}

void addComment(vorbis_comment* comment, const char* name, const QString& value) {
    if (!value.isEmpty())
        vorbis_comment_add_tag(comment, name, value.toUtf8().constData());
}

// The libvorbis and libogg state of one file, in the order they are set up
// and torn down again.
class VorbisStream {
public:
    explicit VorbisStream(int targetBitrate) {
        vorbis_info_init(&info_);
        const int result = targetBitrate == 0
            ? vorbis_encode_init_vbr(&info_, kChannels, kCdSampleRate, VorbisEncoderX::DefaultQuality)
            : vorbis_encode_init(&info_, kChannels, kCdSampleRate, -1, targetBitrate * 1000L, -1);
        if (result != 0) {
            vorbis_info_clear(&info_);
            reject(QString("cannot encode stereo %1 Hz at %2 kbit/s").arg(kCdSampleRate).arg(targetBitrate));
        }
        vorbis_comment_init(&comment_);
        vorbis_analysis_init(&dsp_, &info_);
        vorbis_block_init(&dsp_, &block_);
        ogg_stream_init(&ogg_, static_cast<int>(QRandomGenerator::global()->generate() & 0x7fffffff));
    }

    ~VorbisStream() {
        ogg_stream_clear(&ogg_);
        vorbis_block_clear(&block_);
        vorbis_dsp_clear(&dsp_);
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }

    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    void setTags(const TrackTags& tags) {
        addComment(&comment_, "TITLE", tags.title);
        addComment(&comment_, "TRACKNUMBER", QString::number(tags.trackNumber));
        if (tags.trackTotal > 0)
            addComment(&comment_, "TRACKTOTAL", QString::number(tags.trackTotal));
        addComment(&comment_, "ALBUM", tags.album);
        addComment(&comment_, "ARTIST", tags.artist);
        addComment(&comment_, "DATE", tags.year);
        addComment(&comment_, "GENRE", tags.genre);
    }

    // The three header packets, on pages of their own so audio starts on a
    // fresh page as the Ogg Vorbis mapping asks.
    void writeHeaders(OutputFile& file) {
        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
        ogg_stream_packetin(&ogg_, &identification);
        ogg_stream_packetin(&ogg_, &comments);
        ogg_stream_packetin(&ogg_, &codebooks);
        ogg_page page;
        while (ogg_stream_flush(&ogg_, &page) != 0)
            writePage(file, page);
    }

    void encode(OutputFile& file, const int16_t* interleavedStereo, std::size_t frames) {
        float** channels = vorbis_analysis_buffer(&dsp_, static_cast<int>(frames));
        for (std::size_t i = 0; i < frames; ++i) {
            channels[0][i] = interleavedStereo[2 * i] / 32768.0f;
            channels[1][i] = interleavedStereo[2 * i + 1] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp_, static_cast<int>(frames));
        writeFinishedPages(file);
    }

    void finish(OutputFile& file) {
        vorbis_analysis_wrote(&dsp_, 0);
        writeFinishedPages(file);
    }

private:
    void writeFinishedPages(OutputFile& file) {
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
                ogg_stream_packetin(&ogg_, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&ogg_, &page) != 0)
                    writePage(file, page);
            }
        }
    }

    static void writePage(OutputFile& file, const ogg_page& page) {
        file.write(page.header, static_cast<std::size_t>(page.header_len));
        file.write(page.body, static_cast<std::size_t>(page.body_len));
    }

    vorbis_info info_;
    vorbis_comment comment_;
    vorbis_dsp_state dsp_;
    vorbis_block block_;
    ogg_stream_state ogg_;
};

class VorbisSession : public EncoderSession {
public:
    VorbisSession(int targetBitrate, const QString& path, const TrackTags& tags)
        : stream_(targetBitrate), file_(path) {
        stream_.setTags(tags);
        stream_.writeHeaders(file_);
    }

    void write(const int16_t* interleavedStereo, std::size_t frames) override {
        while (frames > 0) {
            const std::size_t chunk = std::min(frames, kFramesPerCall);
            stream_.encode(file_, interleavedStereo, chunk);
            interleavedStereo += chunk * kChannels;
            frames -= chunk;
        }
    }

    void finish() override {
        stream_.finish(file_);
        file_.complete();
    }

    QString writtenPath() const override { return file_.path(); }

private:
    VorbisStream stream_;
    OutputFile file_;
};

}  // namespace

void VorbisEncoderX::setTargetBitrate(int kbps) {
    std::lock_guard lock(mutex_);
    targetBitrate_ = kbps;
}

int VorbisEncoderX::TargetBitrate() const {
    std::lock_guard lock(mutex_);
    return targetBitrate_;
}

std::unique_ptr<EncoderSession> VorbisEncoderX::open(const QString& path, const TrackTags& tags) {
    const int kbps = TargetBitrate();
    if (kbps < 0)
        reject(QString("bit rate %1 kbit/s is negative").arg(kbps));
    return std::make_unique<VorbisSession>(kbps, path, tags);
}
