#pragma once
// The converter's thirteen output formats and the rules of its output panel:
// what each format shows, hides and enables, the frequency and bits lists,
// and what the writer is told. The window and the command line both use
// these.
#include <QString>
#include <QStringList>
#include <optional>

class AudioFile;

enum class OutputFormat : int {
    Mp3 = 0,
    Mp2,
    Wave,
    OggVorbis,
    WindowsMedia,
    Acm,
    MsAdpcm,
    Vox,
    Gsm,
    G723,
    G726,
    Dsp,
    MuLaw,
};
inline constexpr int OutputFormatCount = 13;

struct OutputFormatInfo {
    QString listText;   // "MPEG (*.mp3)"
    QString extension;  // ".mp3"
    QString shortName;  // "mp3", for the command line
};
const OutputFormatInfo& formatInfo(OutputFormat format);
// The format list's texts, in list order.
QStringList outputFormatListTexts();
// A short name ("mp3", "g726") or a list position ("0".."12").
std::optional<OutputFormat> outputFormatByName(const QString& nameOrPosition);

// The panel's state that reaches the writer.
struct ConverterSettings {
    OutputFormat format = OutputFormat::Mp3;
    int Frequency = 44100;
    int CHANNELS = 2;
    int G723Bits = 2;  // 1 = 3 bits, 2 = 5 bits
    int G726Bits = 4;  // 1..4 = 2..5 bits
    QString ACMFileName;
    int wmaProfile = 28;  // 1..33
};

namespace ConverterPanel {

enum class FrequencyList { Eight, Four, Unchanged };
enum class BitsList { None, G723, G726 };
enum class ChannelOptions { BothEnabled, BothDisabled, MonoOnly };
enum class RateList {
    FormatText,               // the writer's FormatText, alone and selected
    FormatTextWithoutPrefix,  // the same without its first six characters
    WmaProfiles,              // the 33 profiles, the 28th selected
    FixedDsp,                 // DspRateText, selected
    SampleFormatText,         // emptied; the sample's FormatText once chosen
    Untouched,
};

// What choosing a format does to the panel.
struct Rule {
    FrequencyList frequencies;
    bool frequencyEnabled;
    ChannelOptions channels;
    BitsList bits;
    bool setShown;      // the "Set" button
    RateList rate;
    // The rate list's enabled state; unset: left as it was.
    std::optional<bool> rateEnabled;
};
const Rule& ruleFor(OutputFormat format);

QStringList frequencyTexts(FrequencyList list);
// Hz of a position of the eight- or four-entry list; 0 when out of range.
int frequencyAt(FrequencyList list, int position);
// The position of "44,100 kHz".
int defaultFrequencyPosition(FrequencyList list);
// The list that holds `hz`, for the command line: Eight or Four.
bool frequencyListHolds(FrequencyList list, int hz);

QStringList bitsTexts(BitsList list);
// The position of "5 Bit".
int defaultBitsPosition(BitsList list);
// Bits a sample for a bits code: G.723 1 -> 3, 2 -> 5; G.726 1..4 -> 2..5.
int bitsOfCode(BitsList list, int code);

inline const QString DspRateText = QStringLiteral("DSP Group TrueSpeech(TM) 8.000 kHz, 1Bit, Mono");
inline constexpr int DefaultWmaProfile = 28;

struct RateListContent {
    QStringList entries;
    int selected = -1;
};

// Tells the writer the chosen format (the call made when a format is chosen
// or a panel setting changes) and returns what the rate list then shows.
// ACM tells the writer the sample's format (an unusable or missing sample is
// reported when the output is created). WAVE calls nothing and leaves the
// list untouched.
RateListContent applyToWriter(AudioFile& writer, const ConverterSettings& settings);

}  // namespace ConverterPanel
