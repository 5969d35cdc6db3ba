#include "core/encode/OutputFormats.h"

#include <array>

namespace {

ChoiceList withDefault(QVector<ListEntry> entries, int defaultItemData) {
    ChoiceList list{std::move(entries), 0};
    for (int i = 0; i < list.entries.size(); ++i)
        if (list.entries[i].itemData == defaultItemData)
            list.defaultIndex = i;
    return list;
}

constexpr std::array<int, WmaSampleRateCodeCount> kWmaSampleRates = {
    8000, 11025, 16000, 22050, 32000, 44100, 48000};

}  // namespace

ChoiceList EncoderKinds() {
    return withDefault({{"MPEG (*.mp3)", Mp3Kind},
                        {"WAVE (*.wav)", WaveKind},
                        {"Ogg Vorbis (*.ogg)", OggVorbisKind},
                        {"Windows Media (*.wma)", WmaKind}},
                       Mp3Kind);
}

QString OutputExtension(EncoderKind kind) {
    switch (kind) {
    case Mp3Kind: return ".mp3";
    case WaveKind: return ".wav";
    case OggVorbisKind: return ".ogg";
    case WmaKind: return ".wma";
    }
    return {};
}

ChoiceList Mp3Bitrates() {
    return withDefault({{"32kb/s - Low quality", 32},
                        {"40kb/s", 40},
                        {"48kb/s", 48},
                        {"56kb/s", 56},
                        {"64kb/s", 64},
                        {"80kb/s", 80},
                        {"96kb/s", 96},
                        {"Near CD quality", 112},
                        {"CD quality (128kb/s)", 128},
                        {"160kb/s", 160},
                        {"192kb/s", 192},
                        {"224kb/s", 224},
                        {"256kb/s - High quality", 256},
                        {"320kb/s - Perfect quality", 320}},
                       128);
}

ChoiceList VorbisBitrates() {
    return withDefault({{"Default / Stereo", 0},
                        {"32kb/s", 32},
                        {"40kb/s", 40},
                        {"48kb/s", 48},
                        {"56kb/s", 56},
                        {"64kb/s", 64},
                        {"80kb/s", 80},
                        {"96kb/s", 96},
                        {"112kb/s", 112},
                        {"128kb/s", 128},
                        {"160kb/s", 160},
                        {"192kb/s", 192},
                        {"224kb/s", 224},
                        {"256kb/s", 256},
                        {"320kb/s - High quality", 320}},
                       128);
}

ChoiceList WmaBitrates() {
    return withDefault({{"5kb/s - Low", 5},
                        {"6kb/s", 6},
                        {"8kb/s", 8},
                        {"10kb/s", 10},
                        {"12kb/s", 12},
                        {"16kb/s", 16},
                        {"20kb/s", 20},
                        {"22kb/s", 22},
                        {"32kb/s", 32},
                        {"40kb/s", 40},
                        {"48kb/s", 48},
                        {"64kb/s", 64},
                        {"80kb/s", 80},
                        {"96kb/s", 96},
                        {"128kb/s (CD quality)", 128},
                        {"160kb/s - High quality", 160}},
                       128);
}

ChoiceList ChannelModes() {
    return withDefault({{"Stereo", 0}, {"Joint-Stereo", 1}, {"Mono", 2}, {"Dual Channel", 3}}, 0);
}

int SampleRateHz(int code) {
    if (code < 0 || code >= WmaSampleRateCodeCount)
        return 0;
    return kWmaSampleRates[static_cast<std::size_t>(code)];
}

QString SampleRateText(int code) {
    return QString::number(SampleRateHz(code)) + "Hz";
}

WmaChannelOptions DecideWmaChannelOptions(bool stereoExists, bool monoExists) {
    if (stereoExists && monoExists)
        return {true, true, true, WmaChannelOptions::KeepSelection};
    if (monoExists)
        return {true, false, true, WmaChannelOptions::SelectMono};
    if (stereoExists)
        return {true, true, false, WmaChannelOptions::SelectStereo};
    return {};
}
