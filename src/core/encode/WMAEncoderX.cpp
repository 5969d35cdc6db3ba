#include "core/encode/WMAEncoderX.h"

#include "core/codecs/CodecModule.h"
#include "core/encode/OutputFile.h"
#include "core/encode/OutputFormats.h"
#include "core/encode/WmaProfiles.h"

namespace {

// Whether the encoder takes the output; without the codec module it takes none.
bool encoderAccepts(const WmaOutput& output) {
    try {
        return codecModule().wmaAccepts(output);
    } catch (const CodecModuleMissing&) {
        return false;
    }
}

}  // namespace

void WMAEncoderX::setTargetBitrate(int kbps) {
    std::lock_guard lock(mutex_);
    settings_.targetBitrate = kbps;
}

void WMAEncoderX::setSampleRateCode(int code) {
    std::lock_guard lock(mutex_);
    settings_.sampleRateCode = code;
}

void WMAEncoderX::setStereoOutput(bool stereo) {
    std::lock_guard lock(mutex_);
    settings_.stereoOutput = stereo;
}

WMAEncoderX::Settings WMAEncoderX::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

bool WMAEncoderX::IsFormatSupported(int sampleRateCode, int kbps, bool stereo) {
    if (!IsWmaCbrProfile(kbps, SampleRateHz(sampleRateCode), stereo))
        return false;
    std::lock_guard lock(capabilitiesMutex_);
    const auto key = std::make_tuple(sampleRateCode, kbps, stereo);
    auto known = capabilities_.find(key);
    if (known == capabilities_.end())
        known = capabilities_.emplace(key, encoderAccepts({SampleRateHz(sampleRateCode), kbps, stereo})).first;
    return known->second;
}

QList<int> WMAEncoderX::SupportedSampleRateCodes(int kbps, bool stereo) {
    QList<int> codes;
    for (int code = 0; code < WmaSampleRateCodeCount; ++code)
        if (IsFormatSupported(code, kbps, stereo))
            codes << code;
    return codes;
}

bool WMAEncoderX::SupportsStereo(int kbps) {
    return SupportsChannels(kbps, true);
}

bool WMAEncoderX::SupportsMono(int kbps) {
    return SupportsChannels(kbps, false);
}

bool WMAEncoderX::SupportsChannels(int kbps, bool stereo) { return !SupportedSampleRateCodes(kbps, stereo).isEmpty(); }

std::unique_ptr<EncoderSession> WMAEncoderX::open(const QString& path, const TrackTags& tags) {
    const Settings wanted = settings();
    const WmaOutput output{SampleRateHz(wanted.sampleRateCode), wanted.targetBitrate, wanted.stereoOutput};
    if (output.sampleRate == 0)
        throw EncoderError(
            QString("WMA: sample-rate code %1 is not one of 0 to 6").arg(wanted.sampleRateCode).toStdString());
    if (!IsWmaCbrProfile(output.kbps, output.sampleRate, output.stereo))
        throw EncoderError(QString("WMA: the encoder cannot write %1 Hz %2 at %3 kbit/s")
                               .arg(output.sampleRate)
                               .arg(output.stereo ? "stereo" : "mono")
                               .arg(output.kbps)
                               .toStdString());
    return codecModule().openWma(output, std::make_unique<OutputFile>(path), tags);
}
