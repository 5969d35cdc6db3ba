#include "core/player/AudioSink.h"

#include "core/player/AlsaQuiet.h"

#include <alsa/asoundlib.h>
#include <chrono>
#include <thread>

namespace {

constexpr unsigned kRate = 44100;
constexpr int kChannels = 2;
constexpr int kWaitStepMilliseconds = 20;

class AlsaSink : public AudioSink {
public:
    explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {
        snd_pcm_uframes_t buffer = 0, period = 0;
        if (snd_pcm_get_params(pcm_, &buffer, &period) == 0)
            bufferFrames_ = long(buffer);
    }
    ~AlsaSink() override {
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }

    // The device is open without blocking: while it has no room, the wait
    // goes in short steps, so a stop never waits for a slow output.
    bool write(const int16_t* samples, std::size_t frames, const Interrupted& interrupted) override {
        while (frames > 0) {
            snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, frames);
            if (written == -EAGAIN) {
                if (interrupted())
                    return true;
                snd_pcm_wait(pcm_, kWaitStepMilliseconds);
                continue;
            }
            if (written < 0)
                written = snd_pcm_recover(pcm_, int(written), 1);
            if (written < 0)
                return false;
            samples += written * kChannels;
            frames -= std::size_t(written);
        }
        return true;
    }

    long delayFrames() const override {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0)
            return 0;
        return long(delay);
    }

    long bufferFrames() const override { return bufferFrames_; }

    void discard() override {
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
    }

    const char* name() const override { return "ALSA default"; }

private:
    snd_pcm_t* pcm_;
    long bufferFrames_ = kRate;  // until the device says: a second
};

// Takes audio at the pace of real time and plays nothing.
class SilentSink : public AudioSink {
public:
    bool write(const int16_t*, std::size_t frames, const Interrupted&) override {
        using namespace std::chrono;
        const auto now = steady_clock::now();
        if (next_ < now)
            next_ = now;
        next_ += duration_cast<steady_clock::duration>(duration<double>(double(frames) / kRate));
        std::this_thread::sleep_until(next_);
        return true;
    }
    long delayFrames() const override { return 0; }
    long bufferFrames() const override { return 0; }
    void discard() override { next_ = {}; }
    const char* name() const override { return "silent"; }

private:
    std::chrono::steady_clock::time_point next_{};
};

snd_pcm_t* openAlsaDefault() {
    silenceAlsaErrors();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    // About a quarter second of buffer: short enough for a responsive pause
    // and position, long enough to ride out a busy moment.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kChannels, kRate, 1,
                           250000) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

}  // namespace

std::unique_ptr<AudioSink> openAudioSink() {
    if (snd_pcm_t* pcm = openAlsaDefault())
        return std::make_unique<AlsaSink>(pcm);
    return openSilentSink();
}

std::unique_ptr<AudioSink> openSilentSink() { return std::make_unique<SilentSink>(); }
