#include "core/convert/LameSetup.h"

#include <cstdarg>
#include <lame/lame.h>

namespace {

// MPEG-1 (32, 44.1 and 48 kHz) has no bit rate under 32 kbit/s; only the
// lower sampling rates of MPEG-2 and 2.5 carry 8 to 24 kbit/s.
constexpr int kMpeg1LowestRate = 32000;
constexpr int kMpeg1LowestKbps = 32;

vbr_mode lameVbrMode(int method) {
    switch (method) {
    case 0: return vbr_default;  // LAME's default VBR: mtrh
    case 1: return vbr_rh;       // the old VBR
    case 2: return vbr_mt;       // the new VBR (LAME 3.100 runs it as mtrh)
    case 3: return vbr_mtrh;
    case 4: return vbr_abr;
    default: return vbr_off;     // -1: constant bit rate
    }
}

MPEG_mode lameMode(const Mp3Settings& s, int channels) {
    if (s.ChannelCount == 1 || channels == 1)
        return MONO;
    switch (s.StereoMode) {
    case 1: return STEREO;
    case 4: return DUAL_CHANNEL;
    default: return JOINT_STEREO;  // 2 joint, 3 forced joint (with force_ms)
    }
}

// LAME's emphasis codes: 0 none, 1 50/15 microseconds, 3 CCITT J.17.
int lameEmphasis(int emphasis) { return emphasis == 2 ? 3 : emphasis; }

// The bit rate a CBR or ABR output aims at; 0 for VBR, which aims at a
// quality.
int targetKbps(const Mp3Settings& s) {
    if (s.VbrMethod == -1)
        return s.CbrBitrate;
    return s.VbrMethod == 4 ? s.AbrBitrate : 0;
}

// The output keeps the input's sampling rate unless that cannot carry the
// bit rate asked for; then LAME picks a rate that can.
int outputRate(const Mp3Settings& s, int sampleRate) {
    const int kbps = targetKbps(s);
    return sampleRate >= kMpeg1LowestRate && kbps > 0 && kbps < kMpeg1LowestKbps ? 0 : sampleRate;
}

void setRates(lame_t lame, const Mp3Settings& s) {
    lame_set_VBR(lame, lameVbrMode(s.VbrMethod));
    if (s.VbrMethod == -1) {
        lame_set_brate(lame, s.CbrBitrate);
        return;
    }
    if (s.VbrMethod == 4)
        lame_set_VBR_mean_bitrate_kbps(lame, s.AbrBitrate);
    else
        lame_set_VBR_q(lame, s.VbrQuality);
    lame_set_VBR_max_bitrate_kbps(lame, s.VbrMaxBitrate);
    // The "Bitrate" of a VBR or ABR output is its floor, and only when it
    // is to be strictly kept (LAME's -b with -F); otherwise LAME goes as low
    // as the music lets it.
    if (s.EnforceMinBitrate) {
        lame_set_VBR_min_bitrate_kbps(lame, s.CbrBitrate);
        lame_set_VBR_hard_min(lame, 1);
    }
}

// LAME keeps short blocks and their coupling in one setting, so the order
// matters: no short blocks at all, or short blocks whose types may differ
// between the channels (LAME 3.100 honours that in dual channel mode only;
// it always couples them in stereo and joint stereo), or coupled ones.
void setBlocks(lame_t lame, const Mp3Settings& s) {
    if (!s.ShortBlocks)
        lame_set_no_short_blocks(lame, 1);
    else
        lame_set_allow_diff_short(lame, s.AllowBlockTypeDiff ? 1 : 0);
}

// A frequency of 0 lets LAME choose, a negative one turns the filter off;
// a width of 0 lets LAME choose.
void setFilters(lame_t lame, const Mp3Settings& s) {
    lame_set_highpassfreq(lame, s.HighpassFrequency < 0 ? -1 : s.HighpassFrequency);
    lame_set_lowpassfreq(lame, s.LowpassFrequency < 0 ? -1 : s.LowpassFrequency);
    if (s.HighpassWidth > 0)
        lame_set_highpasswidth(lame, s.HighpassWidth);
    if (s.LowpassWidth > 0)
        lame_set_lowpasswidth(lame, s.LowpassWidth);
}

// LAME's messages would go to stderr.
void quiet(const char*, va_list) {}

}  // namespace

int vbrMethodOfLame(int lameVbrMode) {
    switch (lameVbrMode) {
    case vbr_rh: return 1;
    case vbr_mt: return 2;
    case vbr_mtrh: return 3;
    case vbr_abr: return 4;
    default: return -1;
    }
}

bool setUpLame(lame_t lame, const Mp3Settings& s, int sampleRate, int channels) {
    lame_set_errorf(lame, quiet);
    lame_set_debugf(lame, quiet);
    lame_set_msgf(lame, quiet);
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, outputRate(s, sampleRate));
    lame_set_num_channels(lame, channels);
    // The preset first: what follows overrides what it set, and its own
    // tuning of LAME's inner workings stays.
    if (s.LamePreset != 0)
        lame_set_preset(lame, s.LamePreset);
    lame_set_mode(lame, lameMode(s, channels));
    lame_set_force_ms(lame, s.StereoMode == 3 ? 1 : 0);
    lame_set_quality(lame, s.EncodeQuality);
    setRates(lame, s);
    lame_set_bWriteVbrTag(lame, s.WriteVbrHeader ? 1 : 0);
    lame_set_error_protection(lame, s.CrcProtection ? 1 : 0);
    lame_set_disable_reservoir(lame, s.BitReservoir ? 0 : 1);
    lame_set_strict_ISO(lame, s.StrictIso ? 1 : 0);
    setBlocks(lame, s);
    setFilters(lame, s);
    lame_set_ATHonly(lame, s.AthMode == 1 ? 1 : 0);
    lame_set_noATH(lame, s.AthMode == 2 ? 1 : 0);
    lame_set_ATHshort(lame, s.AthMode == 3 ? 1 : 0);
    lame_set_emphasis(lame, lameEmphasis(s.Emphasis));
    return lame_init_params(lame) >= 0;
}
