#pragma once
#include "core/encode/EncoderObject.h"

#include <mutex>

// MP3 encoder on LAME: constant bit rate MPEG-1 Layer 3 at the disc's
// 44100 Hz, with an ID3v2 tag and a LAME info frame (exact length and gapless
// playback) at the start of the file.
class MP3EncoderX : public EncoderObject {
public:
    // The ChannelMode codes.
    enum ChannelModeCode { Stereo = 0, JointStereo = 1, Mono = 2, DualChannel = 3 };
    // The QualityLevel codes: studio is slower, with a more careful search.
    enum QualityLevelCode { StudioQuality = 0, NormalQuality = 1 };

    struct Settings {
        int targetBitrate = 128;  // kbit/s
        int channelMode = Stereo;
        int qualityLevel = NormalQuality;
        // Extra flags in every frame header, a sum of CopyrightFlag and
        // CrcProtection; 0 writes plain frames.
        int auxiliaryMode = 0;
    };
    static constexpr int CopyrightFlag = 1;
    static constexpr int CrcProtection = 2;

    ::EncoderObject* EncoderObject() { return this; }

    void setTargetBitrate(int kbps);
    void setChannelMode(int mode);
    void setQualityLevel(int level);
    void setAuxiliaryMode(int mode);
    Settings settings() const;

    // Throws EncoderError for a setting LAME cannot take or a file that cannot
    // be created; no file is left behind then.
    std::unique_ptr<EncoderSession> open(const QString& path, const TrackTags& tags) override;

private:
    mutable std::mutex mutex_;
    Settings settings_;
};
