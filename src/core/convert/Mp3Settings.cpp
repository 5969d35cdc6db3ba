#include "core/convert/Mp3Settings.h"

#include "core/convert/LameSetup.h"
#include "core/convert/WriterFormat.h"

#include <array>
#include <lame/lame.h>
#include <memory>

namespace {

struct LameClose {
    void operator()(lame_t lame) const { lame_close(lame); }
};
using LamePtr = std::unique_ptr<lame_global_flags, LameClose>;

struct PresetChoice {
    int lamePreset;
    int channels;
};

// The "Preset" tab's options 2 to 11: LAME's ABR presets at the bit rate
// of each kind of sound (numbers 8 to 320 are LAME's ABR_8 .. ABR_320, the
// target in kbit/s), the speech-like ones in mono, and R3MIX.
constexpr std::array<PresetChoice, 10> kPresets = {{
    {24, 1},     // 2 "SW": ABR_24, mono (LAME takes a lower sampling rate)
    {40, 1},     // 3 "AM": ABR_40, mono
    {96, 2},     // 4 "FM": ABR_96
    {56, 1},     // 5 "Voice": ABR_56, mono
    {112, 2},    // 6 "Radio": ABR_112
    {128, 2},    // 7 "Tape": ABR_128
    {160, 2},    // 8 "HiFi": ABR_160
    {192, 2},    // 9 "CD": ABR_192
    {256, 2},    // 10 "Studio": ABR_256
    {R3MIX, 2},  // 11 "R3Mix": R3MIX (LAME 3.100: V3 with the mtrh VBR)
}};
constexpr int kFirstPreset = 2;

// The "Alt-Preset" tab's options 1 to 5. LAME 3.100 encodes the _FAST forms
// exactly as the others.
constexpr std::array<int, 5> kAltPresets = {
    STANDARD_FAST,  // 1 "Fast Standard": V2, mtrh
    STANDARD,       // 2 "Standard": V2, mtrh
    EXTREME_FAST,   // 3 "Fast Extreme": V0, mtrh
    EXTREME,        // 4 "Extrene": V0, mtrh
    INSANE,         // 5 "Insane": 320 kbit/s constant
};
constexpr int kFirstAltPreset = 1;

// LAME's defaults, then the preset as LAME sets it.
Mp3Settings settingsOfPreset(int lamePreset, int channels) {
    Mp3Settings s;
    s.LamePreset = lamePreset;
    s.ChannelCount = channels;
    const LamePtr lame(lame_init());
    if (!lame)
        return s;
    lame_set_preset(lame.get(), lamePreset);
    s.VbrMethod = vbrMethodOfLame(lame_get_VBR(lame.get()));
    s.VbrQuality = lame_get_VBR_q(lame.get());
    s.AbrBitrate = lame_get_VBR_mean_bitrate_kbps(lame.get());
    if (lame_get_brate(lame.get()) > 0)
        s.CbrBitrate = lame_get_brate(lame.get());
    return s;
}

// The settings that make up an encoding's mode: the method and what it
// aims at.
bool sameMode(const Mp3Settings& a, const Mp3Settings& b) {
    if (a.VbrMethod != b.VbrMethod)
        return false;
    switch (a.VbrMethod) {
    case -1: return a.CbrBitrate == b.CbrBitrate;
    case 4: return a.AbrBitrate == b.AbrBitrate;
    default: return a.VbrQuality == b.VbrQuality;
    }
}

QString modeText(lame_t lame) {
    switch (lame_get_mode(lame)) {
    case MONO: return QStringLiteral("Mono");
    case STEREO: return QStringLiteral("Stereo");
    case DUAL_CHANNEL: return QStringLiteral("Dual Channels");
    default: return lame_get_force_ms(lame) ? QStringLiteral("Forced Joint Stereo") : QStringLiteral("Joint Stereo");
    }
}

QString rateText(lame_t lame) {
    switch (lame_get_VBR(lame)) {
    case vbr_off: return QStringLiteral("%1 kbit/s").arg(lame_get_brate(lame));
    case vbr_abr: return QStringLiteral("ABR %1 kbit/s").arg(lame_get_VBR_mean_bitrate_kbps(lame));
    default: {
        const int highest = lame_get_VBR_max_bitrate_kbps(lame);
        const QString range =
            lame_get_VBR_hard_min(lame)
                ? QStringLiteral("%1 to %2 kbit/s").arg(lame_get_VBR_min_bitrate_kbps(lame)).arg(highest)
                : QStringLiteral("up to %1 kbit/s").arg(highest);
        return QStringLiteral("VBR quality %1, %2").arg(lame_get_VBR_q(lame)).arg(range);
    }
    }
}

}  // namespace

void Mp3Settings::SelectPreset(int n) {
    const int index = n - kFirstPreset;
    if (index < 0 || index >= int(kPresets.size()))
        return;
    *this = settingsOfPreset(kPresets[std::size_t(index)].lamePreset, kPresets[std::size_t(index)].channels);
}

void Mp3Settings::SelectAltPreset(int n) {
    const int index = n - kFirstAltPreset;
    if (index < 0 || index >= int(kAltPresets.size()))
        return;
    *this = settingsOfPreset(kAltPresets[std::size_t(index)], 2);
}

void Mp3Settings::dropPresetUnlessItsModeStands() {
    if (LamePreset != 0 && !sameMode(*this, settingsOfPreset(LamePreset, ChannelCount)))
        LamePreset = 0;
}

QString describeMp3Settings(const Mp3Settings& settings, int sampleRate, int channels) {
    const LamePtr lame(lame_init());
    if (!lame || !setUpLame(lame.get(), settings, sampleRate, channels))
        return QStringLiteral("MPEG Layer 3: LAME refuses these settings");
    return QStringLiteral("MPEG Layer 3, %1, %2, %3")
        .arg(kiloHertzText(lame_get_out_samplerate(lame.get())), rateText(lame.get()), modeText(lame.get()));
}
