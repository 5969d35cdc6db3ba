#pragma once
#include "core/encode/EncoderObject.h"

// WAVE output: 16-bit PCM, 44100 Hz, stereo, written with libsndfile. The
// track's title and number (and album, artist, date and genre when known) go
// into the file's LIST/INFO chunk.
class WaveEncoder : public EncoderObject {
public:
    // Throws EncoderError with a one-line reason when the file cannot be
    // created.
    std::unique_ptr<EncoderSession> open(const QString& path, const TrackTags& tags) override;
};
