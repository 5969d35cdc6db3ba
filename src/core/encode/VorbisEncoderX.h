#pragma once
#include "core/encode/EncoderObject.h"

#include <mutex>

// Ogg Vorbis encoder on libvorbisenc: stereo 44100 Hz at an average bit rate,
// or at the encoder's default quality, with Vorbis comments for the tags.
class VorbisEncoderX : public EncoderObject {
public:
    // Quality used when no bit rate is asked for, about 128 kbit/s on CD audio.
    static constexpr float DefaultQuality = 0.4f;

    ::EncoderObject* EncoderObject() { return this; }

    void setTargetBitrate(int kbps);  // 0: the default quality
    int TargetBitrate() const;

    std::unique_ptr<EncoderSession> open(const QString& path, const TrackTags& tags) override;

private:
    mutable std::mutex mutex_;
    int targetBitrate_ = 0;
};
