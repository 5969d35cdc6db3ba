#include "core/convert/ConverterFormats.h"

#include "core/convert/AudioFile.h"

#include <array>

namespace {

const std::array<OutputFormatInfo, OutputFormatCount>& formatTable() {
    static const std::array<OutputFormatInfo, OutputFormatCount> table = {{
        {QStringLiteral("MPEG (*.mp3)"), QStringLiteral(".mp3"), QStringLiteral("mp3")},
        {QStringLiteral("MPEG (*.mp2)"), QStringLiteral(".mp2"), QStringLiteral("mp2")},
        {QStringLiteral("WAVE (*.wav)"), QStringLiteral(".wav"), QStringLiteral("wav")},
        {QStringLiteral("Ogg Vorbis (*.ogg)"), QStringLiteral(".ogg"), QStringLiteral("ogg")},
        {QStringLiteral("Windows Media (*.wma)"), QStringLiteral(".wma"), QStringLiteral("wma")},
        {QStringLiteral("Microsoft ACM - Output as sample"), QStringLiteral(".wav"), QStringLiteral("acm")},
        {QStringLiteral("Microsoft ADPCM - Compressed WAV"), QStringLiteral(".wav"), QStringLiteral("adpcm")},
        {QStringLiteral("VOX Audio (*.vox)"), QStringLiteral(".vox"), QStringLiteral("vox")},
        {QStringLiteral("GSM - Compressed WAV"), QStringLiteral(".wav"), QStringLiteral("gsm")},
        {QStringLiteral("G.723 ADPCM (*.g723)"), QStringLiteral(".g723"), QStringLiteral("g723")},
        {QStringLiteral("G.726 ADPCM (*.g726)"), QStringLiteral(".g726"), QStringLiteral("g726")},
        {QStringLiteral("DSP - Compressed WAV"), QStringLiteral(".wav"), QStringLiteral("dsp")},
        {QStringLiteral("U-LAW - (*.raw)"), QStringLiteral(".raw"), QStringLiteral("ulaw")},
    }};
    return table;
}

constexpr std::array<int, 8> kEightRates = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::array<int, 4> kFourRates = {8000, 11025, 22050, 44100};

QString rateText(int hz) {
    const QString thousands = QString::number(hz / 1000);
    return QStringLiteral("%1,%2 kHz").arg(thousands).arg(hz % 1000, 3, 10, QLatin1Char('0'));
}

}  // namespace

const OutputFormatInfo& formatInfo(OutputFormat format) { return formatTable()[std::size_t(format)]; }

QStringList outputFormatListTexts() {
    QStringList texts;
    for (const OutputFormatInfo& info : formatTable())
        texts << info.listText;
    return texts;
}

std::optional<OutputFormat> outputFormatByName(const QString& nameOrPosition) {
    bool isNumber = false;
    const int position = nameOrPosition.toInt(&isNumber);
    if (isNumber)
        return position >= 0 && position < OutputFormatCount ? std::optional(OutputFormat(position)) : std::nullopt;
    for (int i = 0; i < OutputFormatCount; ++i)
        if (formatTable()[std::size_t(i)].shortName.compare(nameOrPosition, Qt::CaseInsensitive) == 0)
            return OutputFormat(i);
    return std::nullopt;
}

namespace ConverterPanel {

const Rule& ruleFor(OutputFormat format) {
    using F = FrequencyList;
    using C = ChannelOptions;
    using B = BitsList;
    using R = RateList;
    static const std::array<Rule, OutputFormatCount> rules = {{
        /* MP3       */ {F::Eight, false, C::BothDisabled, B::None, true, R::FormatText, true},
        /* MP2       */ {F::Eight, true, C::BothEnabled, B::None, false, R::FormatText, true},
        /* WAVE      */ {F::Eight, true, C::BothEnabled, B::None, false, R::Untouched, false},
        /* Ogg       */ {F::Eight, false, C::BothDisabled, B::None, true, R::FormatText, true},
        /* WMA       */ {F::Eight, false, C::BothDisabled, B::None, false, R::WmaProfiles, true},
        /* ACM       */ {F::Unchanged, false, C::BothDisabled, B::None, true, R::SampleFormatText, true},
        /* MS ADPCM  */ {F::Four, true, C::BothEnabled, B::None, false, R::FormatText, true},
        /* VOX       */ {F::Eight, true, C::MonoOnly, B::None, false, R::FormatText, true},
        /* GSM       */ {F::Four, true, C::MonoOnly, B::None, false, R::FormatText, true},
        /* G.723     */ {F::Unchanged, true, C::MonoOnly, B::G723, false, R::FormatTextWithoutPrefix, true},
        /* G.726     */ {F::Unchanged, true, C::MonoOnly, B::G726, false, R::FormatTextWithoutPrefix, true},
        /* DSP       */ {F::Eight, false, C::BothDisabled, B::None, false, R::FixedDsp, std::nullopt},
        /* U-LAW     */ {F::Eight, true, C::BothEnabled, B::None, false, R::FormatText, true},
    }};
    return rules[std::size_t(format)];
}

QStringList frequencyTexts(FrequencyList list) {
    QStringList texts;
    if (list == FrequencyList::Four)
        for (int hz : kFourRates)
            texts << rateText(hz);
    else
        for (int hz : kEightRates)
            texts << rateText(hz);
    return texts;
}

int frequencyAt(FrequencyList list, int position) {
    if (list == FrequencyList::Four)
        return position >= 0 && position < int(kFourRates.size()) ? kFourRates[std::size_t(position)] : 0;
    return position >= 0 && position < int(kEightRates.size()) ? kEightRates[std::size_t(position)] : 0;
}

int defaultFrequencyPosition(FrequencyList list) { return list == FrequencyList::Four ? 3 : 6; }

bool frequencyListHolds(FrequencyList list, int hz) {
    return frequencyTexts(list).indexOf(rateText(hz)) >= 0;
}

QStringList bitsTexts(BitsList list) {
    switch (list) {
    case BitsList::G723: return {QStringLiteral("3 Bit"), QStringLiteral("5 Bit")};
    case BitsList::G726:
        return {QStringLiteral("2 bit"), QStringLiteral("3 Bit"), QStringLiteral("4 Bit"), QStringLiteral("5 Bit")};
    case BitsList::None: break;
    }
    return {};
}

int defaultBitsPosition(BitsList list) { return int(bitsTexts(list).size()) - 1; }

int bitsOfCode(BitsList list, int code) {
    if (list == BitsList::G723)
        return code == 1 ? 3 : code == 2 ? 5 : 0;
    if (list == BitsList::G726)
        return code >= 1 && code <= 4 ? code + 1 : 0;
    return 0;
}

RateListContent applyToWriter(AudioFile& writer, const ConverterSettings& s) {
    const auto single = [&writer](int dropped = 0) {
        return RateListContent{{writer.FormatText().mid(dropped)}, 0};
    };
    switch (s.format) {
    case OutputFormat::Mp3:
        writer.UseMp3();
        return single();
    case OutputFormat::Mp2:
        writer.SetMp2(s.Frequency, 192, s.CHANNELS);
        return single();
    case OutputFormat::Wave:
        return {};
    case OutputFormat::OggVorbis:
        writer.SetVorbis();
        return single();
    case OutputFormat::WindowsMedia: {
        RateListContent content;
        for (int n = 1; n <= WmaProfileCount; ++n) {
            writer.SelectWmaProfile(n);
            content.entries << writer.FormatText();
        }
        content.selected = DefaultWmaProfile - 1;
        return content;
    }
    case OutputFormat::Acm:
        // Also without a sample: the writer then reports it when the output
        // is created, instead of writing the format it had before.
        writer.UseAcmFormatOf(s.ACMFileName);
        return single();
    case OutputFormat::MsAdpcm:
        writer.SetMsAdpcm(s.Frequency, s.CHANNELS);
        return single();
    case OutputFormat::Vox:
        writer.SetVox(s.Frequency);
        return single();
    case OutputFormat::Gsm:
        writer.SetGsm(s.Frequency);
        return single();
    case OutputFormat::G723:
        writer.SetG723(s.Frequency, s.G723Bits);
        return single(6);
    case OutputFormat::G726:
        writer.SetG726(s.Frequency, s.G726Bits);
        return single(6);
    case OutputFormat::Dsp:
        writer.SetTrueSpeech();
        return {{DspRateText}, 0};
    case OutputFormat::MuLaw:
        writer.SetMuLaw(3, s.Frequency, s.CHANNELS);
        return single();
    }
    return {};
}

}  // namespace ConverterPanel
