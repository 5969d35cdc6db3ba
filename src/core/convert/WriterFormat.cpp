#include "core/convert/WriterFormat.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kTelephoneRate = 8000;

// MPEG-1 Layer 2 at 32, 44.1 and 48 kHz; MPEG-2 (low sampling frequencies)
// at 16, 22.05 and 24 kHz, where the highest bit rate is 160 kbit/s.
constexpr std::array<int, 6> kMp2Rates = {16000, 22050, 24000, 32000, 44100, 48000};
constexpr int kMp2LowRateMaxKbps = 160;

// The WMA encoder refuses anything under 24 kbit/s; these are the
// combinations a user would pick, from speech to transparent music.
constexpr std::array<WmaProfile, WmaProfileCount> kWmaProfiles = {{
    {1, 24, 16000, 1},  {1, 32, 22050, 1},  {1, 32, 22050, 2},  {1, 48, 32000, 2},
    {1, 64, 44100, 2},  {1, 80, 44100, 2},  {1, 96, 44100, 2},  {1, 128, 44100, 2},
    {1, 160, 44100, 2}, {1, 192, 44100, 2},
    {2, 24, 16000, 1},  {2, 24, 22050, 1},  {2, 32, 22050, 1},  {2, 32, 22050, 2},
    {2, 32, 32000, 1},  {2, 40, 32000, 2},  {2, 48, 32000, 2},  {2, 48, 44100, 1},
    {2, 48, 44100, 2},  {2, 64, 44100, 1},  {2, 64, 44100, 2},  {2, 64, 48000, 2},
    {2, 80, 44100, 2},  {2, 96, 44100, 1},  {2, 96, 44100, 2},  {2, 96, 48000, 2},
    {2, 112, 44100, 2}, {2, 128, 44100, 2}, {2, 128, 48000, 2}, {2, 160, 44100, 2},
    {2, 192, 44100, 2}, {2, 256, 44100, 2}, {2, 320, 44100, 2},
}};

QString channelText(int channels) {
    if (channels == 1)
        return QStringLiteral("Mono");
    if (channels == 2)
        return QStringLiteral("Stereo");
    return QStringLiteral("%1 channels").arg(channels);
}

QString telephoneOnlyNote() { return QStringLiteral(" (8 kHz mono only)"); }

// The speech codecs: 8000 Hz mono, whatever the panel says.
bool isTelephoneCodec(WriterCodec codec) {
    switch (codec) {
    case WriterCodec::Vox:
    case WriterCodec::Gsm:
    case WriterCodec::G723:
    case WriterCodec::G726:
    case WriterCodec::TrueSpeech:
        return true;
    default:
        return false;
    }
}

int nearestMp2Rate(int rate) {
    return *std::min_element(kMp2Rates.begin(), kMp2Rates.end(),
                             [rate](int a, int b) { return std::abs(a - rate) < std::abs(b - rate); });
}

QString describeVorbis(const VorbisSettings& v) {
    QString text = QStringLiteral("Ogg Vorbis %1, %2, ").arg(kiloHertzText(v.sampleRate), channelText(v.channels));
    if (v.quality >= 0)
        return text + QStringLiteral("quality %1").arg(v.quality / 100.0, 0, 'f', 2);
    text += QStringLiteral("%1 kbit/s nominal").arg(v.bitrate);
    if (v.managed)
        text += QStringLiteral(", min %1, max %2")
                    .arg(v.minBitrate < 0 ? QStringLiteral("none") : QString::number(v.minBitrate),
                         v.maxBitrate < 0 ? QStringLiteral("none") : QString::number(v.maxBitrate));
    return text;
}

QString describeAcm(const AcmSampleFormat& acm) {
    if (acm.codecId == 0)
        return acm.path.isEmpty() ? QStringLiteral("No sample file chosen")
                                  : QStringLiteral("The sample file is no readable audio file");
    QString text = QStringLiteral("%1 %2, ").arg(acm.codecLongName, kiloHertzText(acm.sampleRate));
    if (acm.bitsPerSample > 0)
        text += QStringLiteral("%1 Bit, ").arg(acm.bitsPerSample);
    text += channelText(acm.channels);
    if (!acm.encodable)
        text += QStringLiteral(" (cannot be written here)");
    return text;
}

}  // namespace

const std::array<WmaProfile, WmaProfileCount>& wmaProfiles() { return kWmaProfiles; }

const WmaProfile& wmaProfile(int n) {
    return kWmaProfiles[static_cast<std::size_t>(std::clamp(n, 1, WmaProfileCount) - 1)];
}

QString kiloHertzText(int sampleRate) {
    return QStringLiteral("%1 kHz").arg(sampleRate / 1000.0, 0, 'f', 3);
}

int WriterFormat::outputRate() const {
    if (isTelephoneCodec(codec))
        return kTelephoneRate;
    switch (codec) {
    case WriterCodec::Mp2:
        return nearestMp2Rate(sampleRate);
    case WriterCodec::Vorbis:
        return vorbis.sampleRate;
    case WriterCodec::Wma:
        return wmaProfile(wmaProfileNumber).sampleRate;
    case WriterCodec::AcmSample:
        return acm.sampleRate;
    default:
        return sampleRate;
    }
}

int WriterFormat::outputChannels() const {
    if (isTelephoneCodec(codec))
        return 1;
    switch (codec) {
    case WriterCodec::Vorbis:
        return vorbis.channels;
    case WriterCodec::Wma:
        return wmaProfile(wmaProfileNumber).channels;
    case WriterCodec::AcmSample:
        return acm.channels;
    default:
        return channels;
    }
}

int WriterFormat::mp2OutputKbps() const {
    return outputRate() < 32000 ? std::min(mp2Kbps, kMp2LowRateMaxKbps) : mp2Kbps;
}

QString WriterFormat::describe(const Mp3Settings& mp3) const {
    const QString rate = kiloHertzText(outputRate());
    const QString channels = channelText(outputChannels());
    switch (codec) {
    case WriterCodec::Mp3:
        return describeMp3Settings(mp3, outputRate(), outputChannels());
    case WriterCodec::Mp2:
        return QStringLiteral("MPEG Layer 2, %1, %2 kbit/s, %3").arg(rate).arg(mp2OutputKbps()).arg(channels);
    case WriterCodec::Wave:
        return QStringLiteral("PCM %1, 16 Bit, %2").arg(rate, channels);
    case WriterCodec::Vorbis:
        return describeVorbis(vorbis);
    case WriterCodec::Wma: {
        const WmaProfile& p = wmaProfile(wmaProfileNumber);
        return QStringLiteral("Windows Media Audio %1, %2 kbit/s, %3, %4")
            .arg(p.version)
            .arg(p.kbps)
            .arg(rate, channels);
    }
    case WriterCodec::AcmSample:
        return describeAcm(acm);
    case WriterCodec::MsAdpcm:
        return QStringLiteral("Microsoft ADPCM %1, 4 Bit, %2").arg(rate, channels);
    case WriterCodec::Vox:
        return QStringLiteral("VOX ADPCM %1, 4 Bit, %2").arg(rate, channels) + telephoneOnlyNote();
    case WriterCodec::Gsm:
        return QStringLiteral("GSM 6.10 %1, %2").arg(rate, channels) + telephoneOnlyNote();
    case WriterCodec::G723:
    case WriterCodec::G726:
        return QStringLiteral("%1 ADPCM %2, %3 Bit, %4, %5 kbit/s")
                   .arg(codec == WriterCodec::G723 ? QStringLiteral("G.723") : QStringLiteral("G.726"), rate)
                   .arg(adpcmBits)
                   .arg(channels)
                   .arg(adpcmBits * 8) +
               telephoneOnlyNote();
    case WriterCodec::TrueSpeech:
        return QStringLiteral("DSP Group TrueSpeech(TM) 8.000 kHz, 1Bit, Mono");
    case WriterCodec::MuLaw:
        return QStringLiteral("u-Law %1, 8 Bit, %2, raw").arg(rate, channels);
    }
    return QString();
}
