#pragma once
#include <QString>
#include <QVector>

// The output formats of an extraction and the entries of the lists that
// choose their quality. Widget-free: the "Output Settings" frame fills its
// lists from here, and the extraction job names its files from here.

// The output format of an extraction; the value is also the format's
// position in the format list.
enum EncoderKind { Mp3Kind = 0, WaveKind = 1, OggVorbisKind = 2, WmaKind = 3 };

// One entry of a drop-down list: its text and the number it stands for.
struct ListEntry {
    QString text;
    int itemData = 0;
    bool operator==(const ListEntry&) const = default;
};

// A filled list and the entry selected when it is filled.
struct ChoiceList {
    QVector<ListEntry> entries;
    int defaultIndex = 0;
};

ChoiceList EncoderKinds();  // itemData = EncoderKind
QString OutputExtension(EncoderKind kind);  // ".mp3", ".wav", ".ogg", ".wma"

// Rate lists, itemData in kbit/s.
ChoiceList Mp3Bitrates();
ChoiceList VorbisBitrates();  // 0 = the encoder's default quality
ChoiceList WmaBitrates();

// MP3 channel modes, itemData = MP3EncoderX::ChannelMode code.
ChoiceList ChannelModes();

// WMA sample-rate codes 0..6 (8000 to 48000 Hz).
constexpr int WmaSampleRateCodeCount = 7;
int SampleRateHz(int code);  // 0 for a code outside 0..6
QString SampleRateText(int code);  // "44100Hz"

// What the Stereo and Mono options become once the WMA encoder has said
// which channel counts exist at a bit rate.
struct WmaChannelOptions {
    bool changed = false;  // false: leave both options as they are
    bool stereoEnabled = false;
    bool monoEnabled = false;
    enum Select { KeepSelection, SelectStereo, SelectMono } select = KeepSelection;
};
WmaChannelOptions DecideWmaChannelOptions(bool stereoExists, bool monoExists);
