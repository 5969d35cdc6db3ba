#include "core/player/DiscPlayer.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {
// Sectors read and written at a time: about a tenth of a second.
constexpr int kSectorsPerBlock = 8;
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
    while (next < to && !stopRequested_) {
        if (state_ == State::Paused) {
            // What was queued but not yet heard is played again on resume.
            sink_->discard();
            next = heard_;
            if (!waitWhilePaused())
                break;
        }
        const int count = int(std::min<long>(kSectorsPerBlock, to - next));
        if (!source->read(next, count, block.data()) ||
            !sink_->write(block.data(), std::size_t(count) * SectorSource::kFramesPerSector)) {
            sink_->discard();
            state_ = State::Failed;
            return;
        }
        next += count;
        heard_ = std::max(heard_.load(), next - sink_->delayFrames() / SectorSource::kFramesPerSector);
    }
    if (stopRequested_) {
        sink_->discard();
        return;
    }
    while (sink_->delayFrames() > 0 && !stopRequested_) {
        heard_ = to - sink_->delayFrames() / SectorSource::kFramesPerSector;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    heard_ = to;
    state_ = State::Stopped;
}
