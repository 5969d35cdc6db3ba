#pragma once
#include "core/player/AudioSink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Audio sectors of a disc for the player, read on the player's thread with a
// handle of their own (never the one the window uses).
class SectorSource {
public:
    static constexpr int kFramesPerSector = 588;  // 2352 bytes of 16-bit stereo
    virtual ~SectorSource() = default;
    // Reads count sectors from lsn into out (count * 588 * 2 samples).
    virtual bool read(long lsn, int count, int16_t* out) = 0;
};

// Digital CD playback: reads sectors from a source and plays them on a sound
// output on a thread of its own, so the window never waits for it. Positions
// are sectors (CD frames, 75 per second): the one being heard.
class DiscPlayer {
public:
    enum class State { Stopped, Playing, Paused, Failed };
    using SinkFactory = std::function<std::unique_ptr<AudioSink>()>;

    explicit DiscPlayer(SinkFactory openSink = openAudioSink);
    ~DiscPlayer();
    DiscPlayer(const DiscPlayer&) = delete;
    DiscPlayer& operator=(const DiscPlayer&) = delete;

    // Plays [from, to) from source, replacing whatever played before.
    void play(std::unique_ptr<SectorSource> source, long from, long to);
    void pause();
    void resume();
    void stop();

    State state() const { return state_.load(); }
    long position() const { return heard_.load(); }

private:
    void run(std::unique_ptr<SectorSource> source, long to);
    bool waitWhilePaused();
    bool playOut(long to, const AudioSink::Interrupted& interrupted);

    SinkFactory openSink_;
    std::unique_ptr<AudioSink> sink_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<State> state_{State::Stopped};
    std::atomic<bool> stopRequested_{false};
    std::atomic<long> heard_{0};
};
