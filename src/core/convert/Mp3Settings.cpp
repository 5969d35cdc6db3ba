#include "core/convert/Mp3Settings.h"

#include "core/convert/WriterFormat.h"

namespace {

QString modeText(const Mp3Settings& s, int channels) {
    if (s.ChannelCount == 1 || channels == 1)
        return QStringLiteral("Mono");
    switch (s.StereoMode) {
    case 1: return QStringLiteral("Stereo");
    case 3: return QStringLiteral("Forced Joint Stereo");
    case 4: return QStringLiteral("Dual Channels");
    default: return QStringLiteral("Joint Stereo");
    }
}

QString rateText(const Mp3Settings& s) {
    switch (s.VbrMethod) {
    case -1: return QStringLiteral("%1 kbit/s").arg(s.CbrBitrate);
    case 4: return QStringLiteral("ABR %1 kbit/s").arg(s.AbrBitrate);
    default: return QStringLiteral("VBR quality %1, up to %2 kbit/s").arg(s.VbrQuality).arg(s.VbrMaxBitrate);
    }
}

}  // namespace

QString describeMp3Settings(const Mp3Settings& settings, int sampleRate, int channels) {
    return QStringLiteral("MPEG Layer 3, %1, %2, %3")
        .arg(kiloHertzText(sampleRate), rateText(settings), modeText(settings, channels));
}
