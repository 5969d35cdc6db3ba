// MP3 output through LAME, with every setting of Mp3Settings.
#include "core/convert/EncodedSink.h"

#include <QFile>
#include <cstdio>
#include <lame/lame.h>
#include <vector>

namespace {

using namespace AudioFileCode;

vbr_mode lameVbrMode(int method) {
    switch (method) {
    case 0: return vbr_default;
    case 1: return vbr_rh;
    case 2: return vbr_mt;
    case 3: return vbr_mtrh;
    case 4: return vbr_abr;
    default: return vbr_off;
    }
}

MPEG_mode lameMode(const Mp3Settings& s, int channels) {
    if (s.ChannelCount == 1 || channels == 1)
        return MONO;
    switch (s.StereoMode) {
    case 1: return STEREO;
    case 4: return DUAL_CHANNEL;
    default: return JOINT_STEREO;  // 2 joint, 3 forced joint
    }
}

// LAME's emphasis codes: 0 none, 1 50/15 microseconds, 3 CCITT J.17.
int lameEmphasis(int emphasis) { return emphasis == 2 ? 3 : emphasis; }

void applySettings(lame_t lame, const Mp3Settings& s, int channels) {
    lame_set_mode(lame, lameMode(s, channels));
    lame_set_force_ms(lame, s.StereoMode == 3 ? 1 : 0);
    lame_set_quality(lame, s.EncodeQuality);
    lame_set_VBR(lame, lameVbrMode(s.VbrMethod));
    if (s.VbrMethod == -1) {
        lame_set_brate(lame, s.CbrBitrate);
    } else if (s.VbrMethod == 4) {
        lame_set_VBR_mean_bitrate_kbps(lame, s.AbrBitrate);
    } else {
        lame_set_VBR_q(lame, s.VbrQuality);
    }
    if (s.VbrMethod != -1)
        lame_set_VBR_max_bitrate_kbps(lame, s.VbrMaxBitrate);
    lame_set_bWriteVbrTag(lame, s.WriteVbrHeader ? 1 : 0);
    lame_set_VBR_hard_min(lame, s.EnforceMinBitrate ? 1 : 0);
    lame_set_error_protection(lame, s.CrcProtection ? 1 : 0);
    lame_set_allow_diff_short(lame, s.AllowBlockTypeDiff ? 1 : 0);
    lame_set_disable_reservoir(lame, s.BitReservoir ? 0 : 1);
    lame_set_no_short_blocks(lame, s.ShortBlocks ? 0 : 1);
    lame_set_strict_ISO(lame, s.StrictIso ? 1 : 0);
    lame_set_highpassfreq(lame, s.HighpassFrequency);
    lame_set_lowpassfreq(lame, s.LowpassFrequency);
    if (s.HighpassWidth > 0)
        lame_set_highpasswidth(lame, s.HighpassWidth);
    if (s.LowpassWidth > 0)
        lame_set_lowpasswidth(lame, s.LowpassWidth);
    lame_set_ATHonly(lame, s.AthMode == 1 ? 1 : 0);
    lame_set_noATH(lame, s.AthMode == 2 ? 1 : 0);
    lame_set_ATHshort(lame, s.AthMode == 3 ? 1 : 0);
    lame_set_emphasis(lame, lameEmphasis(s.Emphasis));
}

struct LameFree {
    void operator()(lame_t lame) const { lame_close(lame); }
};
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class LameSink : public EncodedSink {
public:
    LameSink(const Mp3Settings& settings, int sampleRate, int channels, const QString& path)
        : channels_(channels), writeTag_(settings.WriteVbrHeader) {
        lame_.reset(lame_init());
        if (!lame_)
            throw AudioFileFailure{EncodeFailed, QStringLiteral("LAME cannot start")};
        lame_t lame = lame_.get();
        lame_set_in_samplerate(lame, sampleRate);
        lame_set_out_samplerate(lame, sampleRate);
        lame_set_num_channels(lame, channels);
        applySettings(lame, settings, channels);
        if (lame_init_params(lame) < 0)
            throw AudioFileFailure{SettingRefused, QStringLiteral("LAME refuses these MP3 settings at %1 Hz").arg(sampleRate)};
        file_.reset(std::fopen(QFile::encodeName(path).constData(), "wb"));
        if (!file_)
            throw AudioFileFailure{TargetUnwritable, QStringLiteral("cannot write %1").arg(path)};
    }

    void write(const int16_t* interleaved, int frames) override {
        buffer_.resize(std::size_t(frames) * 5 / 4 + 7200);
        int bytes = 0;
        if (channels_ == 2) {
            bytes = lame_encode_buffer_interleaved(lame_.get(), const_cast<short*>(interleaved), frames, buffer_.data(),
                                                   int(buffer_.size()));
        } else {
            bytes = lame_encode_buffer(lame_.get(), interleaved, nullptr, frames, buffer_.data(), int(buffer_.size()));
        }
        if (bytes < 0)
            throw AudioFileFailure{EncodeFailed, QStringLiteral("LAME failed (%1)").arg(bytes)};
        put(buffer_.data(), std::size_t(bytes));
    }

    void finish() override {
        buffer_.resize(7200);
        const int bytes = lame_encode_flush(lame_.get(), buffer_.data(), int(buffer_.size()));
        if (bytes < 0)
            throw AudioFileFailure{EncodeFailed, QStringLiteral("LAME failed at the end (%1)").arg(bytes)};
        put(buffer_.data(), std::size_t(bytes));
        if (writeTag_)
            writeInfoTag();
        const int closed = std::fclose(file_.release());
        if (closed != 0)
            throw AudioFileFailure{WriteFailed, QStringLiteral("closing the MP3 file failed")};
    }

private:
    void put(const unsigned char* data, std::size_t size) {
        if (size > 0 && std::fwrite(data, 1, size, file_.get()) != size)
            throw AudioFileFailure{WriteFailed, QStringLiteral("writing the MP3 file failed")};
    }

    // LAME left room for its VBR/Info frame at the start; now that the
    // length is known it fills it in.
    void writeInfoTag() {
        std::vector<unsigned char> tag(2880);
        const std::size_t size = lame_get_lametag_frame(lame_.get(), tag.data(), tag.size());
        if (size == 0 || size > tag.size())
            return;
        if (std::fseek(file_.get(), 0, SEEK_SET) != 0)
            throw AudioFileFailure{WriteFailed, QStringLiteral("cannot seek in the MP3 file")};
        put(tag.data(), size);
    }

    std::unique_ptr<lame_global_flags, LameFree> lame_;
    std::unique_ptr<std::FILE, FileClose> file_;
    int channels_;
    bool writeTag_;
    std::vector<unsigned char> buffer_;
};

}  // namespace

std::unique_ptr<EncodedSink> makeLameSink(const Mp3Settings& settings, int sampleRate, int channels,
                                          const QString& path) {
    return std::make_unique<LameSink>(settings, sampleRate, channels, path);
}
