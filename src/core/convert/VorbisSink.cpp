// Ogg Vorbis output through libvorbisenc, in the three forms of
// VorbisSettings.
#include "core/convert/EncodedSink.h"

#include <QFile>
#include <cstdio>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

namespace {

using namespace AudioFileCode;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

long bitsPerSecond(int kbps) { return kbps < 0 ? -1 : long(kbps) * 1000; }

// Sets up `info` for the settings; false when libvorbisenc refuses them.
bool setUpEncoder(vorbis_info* info, const VorbisSettings& s) {
    if (s.quality >= 0)
        return vorbis_encode_init_vbr(info, s.channels, s.sampleRate, float(s.quality) / 1000.0f) == 0;
    if (s.managed)
        return vorbis_encode_init(info, s.channels, s.sampleRate, bitsPerSecond(s.maxBitrate),
                                  bitsPerSecond(s.bitrate), bitsPerSecond(s.minBitrate)) == 0;
    // A nominal rate alone: variable bit rate aiming at it, without the
    // bit-rate manager.
    if (vorbis_encode_setup_managed(info, s.channels, s.sampleRate, -1, bitsPerSecond(s.bitrate), -1) != 0)
        return false;
    vorbis_encode_ctl(info, OV_ECTL_RATEMANAGE2_SET, nullptr);
    return vorbis_encode_setup_init(info) == 0;
}

class VorbisSink : public EncodedSink {
public:
    VorbisSink(const VorbisSettings& settings, const QString& path) : channels_(settings.channels) {
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
        if (!setUpEncoder(&info_, settings))
            throw AudioFileFailure{SettingRefused, QStringLiteral("libvorbis refuses these Ogg Vorbis settings")};
        vorbis_analysis_init(&dsp_, &info_);
        vorbis_block_init(&dsp_, &block_);
        ogg_stream_init(&stream_, 0x536f6e76);
        started_ = true;
        file_.reset(std::fopen(QFile::encodeName(path).constData(), "wb"));
        if (!file_)
            throw AudioFileFailure{TargetUnwritable, QStringLiteral("cannot write %1").arg(path)};
        writeHeaders();
    }

    ~VorbisSink() override {
        if (started_) {
            ogg_stream_clear(&stream_);
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&dsp_);
        }
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }

    void write(const int16_t* interleaved, int frames) override {
        float** buffer = vorbis_analysis_buffer(&dsp_, frames);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels_; ++c)
                buffer[c][i] = interleaved[i * channels_ + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp_, frames);
        encodeBlocks();
    }

    void finish() override {
        vorbis_analysis_wrote(&dsp_, 0);
        encodeBlocks();
        const int closed = std::fclose(file_.release());
        if (closed != 0)
            throw AudioFileFailure{WriteFailed, QStringLiteral("closing the Ogg Vorbis file failed")};
    }

private:
    void writeHeaders() {
        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
        ogg_stream_packetin(&stream_, &identification);
        ogg_stream_packetin(&stream_, &comments);
        ogg_stream_packetin(&stream_, &codebooks);
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page) != 0)
            putPage(page);
    }

    void encodeBlocks() {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
                ogg_stream_packetin(&stream_, &packet);
                while (ogg_stream_pageout(&stream_, &page) != 0)
                    putPage(page);
            }
        }
    }

    void putPage(const ogg_page& page) {
        if (std::fwrite(page.header, 1, std::size_t(page.header_len), file_.get()) != std::size_t(page.header_len) ||
            std::fwrite(page.body, 1, std::size_t(page.body_len), file_.get()) != std::size_t(page.body_len))
            throw AudioFileFailure{WriteFailed, QStringLiteral("writing the Ogg Vorbis file failed")};
    }

    int channels_;
    bool started_ = false;
    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
    std::unique_ptr<std::FILE, FileClose> file_;
};

}  // namespace

std::unique_ptr<EncodedSink> makeVorbisSink(const VorbisSettings& settings, const QString& path) {
    return std::make_unique<VorbisSink>(settings, path);
}

bool vorbisAccepts(const VorbisSettings& settings) {
    vorbis_info info;
    vorbis_info_init(&info);
    const bool ok = setUpEncoder(&info, settings);
    vorbis_info_clear(&info);
    return ok;
}
