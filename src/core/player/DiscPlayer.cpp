#include "core/player/DiscPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {
// Sectors read and written at a time: about a tenth of a second.
constexpr int kSectorsPerBlock = 8;
constexpr double kSampleRate = 44100;
constexpr double kSectorsPerSecond = 75;
}  // namespace

DiscPlayer::DiscPlayer(SinkFactory openSink) : openSink_(std::move(openSink)) {}

DiscPlayer::~DiscPlayer() { stop(); }

void DiscPlayer::play(std::unique_ptr<SectorSource> source, long from, long to) {
    stop();
    if (!sink_ || state_ == State::Failed)
        sink_ = openSink_();
    heard_ = from;
    stopRequested_ = false;
    state_ = State::Playing;
    worker_ = std::thread([this, src = std::move(source), to]() mutable { run(std::move(src), to); });
}

void DiscPlayer::pause() {
    State playing = State::Playing;
    state_.compare_exchange_strong(playing, State::Paused);
}

void DiscPlayer::resume() {
    State paused = State::Paused;
    if (state_.compare_exchange_strong(paused, State::Playing)) {
        std::lock_guard lock(mutex_);
        wake_.notify_all();
    }
}

void DiscPlayer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        wake_.notify_all();
    }
    if (worker_.joinable())
        worker_.join();
    if (state_ != State::Failed)
        state_ = State::Stopped;
}

// False when playback is to end.
bool DiscPlayer::waitWhilePaused() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopRequested_ || state_ != State::Paused; });
    return !stopRequested_;
}

// Only this thread touches the sound output while playback runs.
void DiscPlayer::run(std::unique_ptr<SectorSource> source, long to) {
    std::vector<int16_t> block(std::size_t(kSectorsPerBlock) * SectorSource::kFramesPerSector * 2);
    long next = heard_;
    const AudioSink::Interrupted interrupted = [this] { return stopRequested_ || state_ == State::Paused; };
    while (!stopRequested_) {
        if (state_ == State::Paused) {
            // What was queued but not yet heard is played again on resume.
            sink_->discard();
            next = heard_;
            if (!waitWhilePaused())
                break;
        }
        if (next < to) {
            const int count = int(std::min<long>(kSectorsPerBlock, to - next));
            if (!source->read(next, count, block.data()) ||
                !sink_->write(block.data(), std::size_t(count) * SectorSource::kFramesPerSector, interrupted)) {
                sink_->discard();
                state_ = State::Failed;
                return;
            }
            if (interrupted())
                continue;  // the block may be cut short: the pause or stop decides
            next += count;
            heard_ = std::max(heard_.load(), next - sink_->delayFrames() / SectorSource::kFramesPerSector);
        } else if (playOut(to, interrupted)) {
            heard_ = to;
            state_ = State::Stopped;
            return;
        }
    }
    sink_->discard();
}

// Everything up to `to` is written: waits, by the clock, for the output to
// play what it still holds, at most its whole buffer. True at the end; false
// when a stop or a pause came first.
bool DiscPlayer::playOut(long to, const AudioSink::Interrupted& interrupted) {
    using namespace std::chrono;
    const long queued = std::clamp(sink_->delayFrames(), 0L, sink_->bufferFrames());
    const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(
                                               duration<double>(double(queued) / kSampleRate));
    for (auto now = steady_clock::now(); now < end; now = steady_clock::now()) {
        if (interrupted())
            return false;
        const double secondsLeft = duration<double>(end - now).count();
        heard_ = std::max(heard_.load(), to - long(std::ceil(secondsLeft * kSectorsPerSecond)));
        std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(20), end - now));
    }
    return !interrupted();
}
