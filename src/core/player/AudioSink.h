#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// Where the player sends CD audio (interleaved 16-bit stereo, 44100 Hz).
// write() blocks until the sound output has taken the frames, so a writer
// runs at the pace of real time.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // False when the output failed for good (device gone).
    virtual bool write(const int16_t* interleavedStereo, std::size_t frames) = 0;
    // Frames written but not yet heard.
    virtual long delayFrames() const = 0;
    // Throws away what is queued but not yet heard (stop, pause, seek).
    virtual void discard() = 0;
    virtual const char* name() const = 0;
};

// ALSA's "default" device (which reaches PulseAudio where it runs); where no
// sound device can be opened, a silent output that keeps real-time pace, so
// playback positions still advance.
std::unique_ptr<AudioSink> openAudioSink();

// The silent output alone.
std::unique_ptr<AudioSink> openSilentSink();
