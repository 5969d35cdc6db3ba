#pragma once
#include "core/encode/EncoderObject.h"

#include <QList>

#include <map>
#include <mutex>
#include <tuple>

// Windows Media Audio encoder on FFmpeg's WMA version 2 encoder, writing an
// ASF file. The disc's 44100 Hz stereo is resampled and, for mono, mixed
// down to the chosen output.
class WMAEncoderX : public EncoderObject {
public:
    struct Settings {
        int targetBitrate = 128;  // kbit/s
        int sampleRateCode = 5;   // 0 8000 Hz ... 6 48000 Hz
        bool stereoOutput = true;
    };

    ::EncoderObject* EncoderObject() { return this; }

    void setTargetBitrate(int kbps);
    void setSampleRateCode(int code);
    void setStereoOutput(bool stereo);
    Settings settings() const;

    // Whether the combination is one of the usual WMA profiles (WmaProfiles)
    // and the encoder on this system accepts it, as found by opening it so;
    // each answer is asked once and then remembered.
    bool IsFormatSupported(int sampleRateCode, int kbps, bool stereo);
    // The sample-rate codes the encoder accepts at the bit rate and channel
    // count, in ascending order: what the sample-rate list offers.
    QList<int> SupportedSampleRateCodes(int kbps, bool stereo);
    // Whether the channel count exists at the bit rate at any sample rate.
    bool SupportsStereo(int kbps);
    bool SupportsMono(int kbps);

    std::unique_ptr<EncoderSession> open(const QString& path, const TrackTags& tags) override;

private:
    bool SupportsChannels(int kbps, bool stereo);

    mutable std::mutex mutex_;
    Settings settings_;
    std::mutex capabilitiesMutex_;
    std::map<std::tuple<int, int, bool>, bool> capabilities_;
};
