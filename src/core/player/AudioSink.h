#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Where the player sends CD audio (interleaved 16-bit stereo, 44100 Hz).
// write() blocks until the sound output has taken the frames, so a writer
// runs at the pace of real time.
class AudioSink {
public:
    // Asked while write() waits for room: true ends the wait at once (a
    // stop), with what is left unwritten.
    using Interrupted = std::function<bool()>;

    virtual ~AudioSink() = default;
    // False when the output failed for good (device gone); true when the
    // frames were taken or the wait was interrupted.
    virtual bool write(const int16_t* interleavedStereo, std::size_t frames, const Interrupted& interrupted) = 0;
    // Frames written but not yet heard, as the output reports them. Some
    // outputs (PulseAudio's ALSA plugin) keep reporting a few frames for ever
    // once the stream has run dry, so this never decides that playback ended.
    virtual long delayFrames() const = 0;
    // The most frames the output holds: an upper bound of delayFrames().
    virtual long bufferFrames() const = 0;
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
