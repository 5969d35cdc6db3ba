#pragma once
// Audio files that an image names and libsndfile decodes (WAVE, FLAC, AIFF
// and the rest it reads), through the descriptor the image opened: each
// decoder keeps its own read position, so every reader thread can have one.
#include "core/disc/image/ImageFiles.h"

#include <cstdint>
#include <memory>

typedef struct sf_private_tag SNDFILE;

namespace DiscImage {

struct DecodedSource;

class DecodedAudio {
public:
    // A decoder for a file; refuses files that are not 44100 Hz stereo 16-bit.
    explicit DecodedAudio(const OpenedFile& file);
    ~DecodedAudio();
    DecodedAudio(const DecodedAudio&) = delete;
    DecodedAudio& operator=(const DecodedAudio&) = delete;

    qint64 frames() const { return m_frames; }
    // Reads `count` stereo frames from `first` into out (native int16).
    bool read(qint64 first, qint64 count, int16_t* out);

private:
    std::unique_ptr<DecodedSource> m_source;
    SNDFILE* m_file = nullptr;
    qint64 m_frames = 0;
    qint64 m_next = -1;  // the frame the next sequential read returns
};

// The file's stereo frames when it can be read as CD audio; refuses it otherwise.
qint64 probeDecodedAudio(const OpenedFile& file);

}  // namespace DiscImage
