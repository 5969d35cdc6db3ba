#include "core/player/DiscPlayer.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

namespace {

// Sectors of silence up to a sector that can no longer be read (a disc taken
// out while playing).
class CountingSource : public SectorSource {
public:
    explicit CountingSource(long failFrom = 1L << 30, std::atomic<long>* lastRead = nullptr)
        : failFrom_(failFrom), lastRead_(lastRead) {}
    bool read(long lsn, int count, int16_t* out) override {
        if (lsn + count > failFrom_)
            return false;
        std::fill(out, out + count * kFramesPerSector * 2, int16_t(0));
        if (lastRead_)
            *lastRead_ = lsn + count;
        return true;
    }

private:
    long failFrom_;
    std::atomic<long>* lastRead_;
};

DiscPlayer::SinkFactory silent() { return openSilentSink; }

// An output that takes audio at once and then reports the same delay for
// ever, as PulseAudio's ALSA plugin does once its stream has run dry.
class StuckDelaySink : public AudioSink {
public:
    StuckDelaySink(long delay, long buffer) : delay_(delay), buffer_(buffer) {}
    bool write(const int16_t*, std::size_t, const Interrupted&) override { return true; }
    long delayFrames() const override { return delay_; }
    long bufferFrames() const override { return buffer_; }
    void discard() override {}
    const char* name() const override { return "stuck"; }

private:
    long delay_, buffer_;
};

template <typename Pred>
bool waitFor(Pred pred, int ms = 5000) {
    return QTest::qWaitFor(pred, ms);
}

TEST(DiscPlayer, PlaysFromTheStartAndPositionsAdvanceToTheEnd) {
    DiscPlayer player(silent());
    player.play(std::make_unique<CountingSource>(), 150, 195);
    EXPECT_EQ(player.state(), DiscPlayer::State::Playing);
    EXPECT_GE(player.position(), 150);
    ASSERT_TRUE(waitFor([&] { return player.position() > 160; }));
    ASSERT_TRUE(waitFor([&] { return player.state() == DiscPlayer::State::Stopped; }));
    EXPECT_EQ(player.position(), 195);
}

TEST(DiscPlayer, EndsByTheClockWhenTheOutputNeverReportsAnEmptyQueue) {
    const struct {
        long delay, buffer;
    } cases[] = {{5, 11025}, {1L << 30, 4410}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        DiscPlayer player([&] { return std::make_unique<StuckDelaySink>(c.delay, c.buffer); });
        player.play(std::make_unique<CountingSource>(), 0, 30);
        ASSERT_TRUE(waitFor([&] { return player.state() == DiscPlayer::State::Stopped; }, 1500));
        EXPECT_EQ(player.position(), 30);
    }
}

// An output that has no room for ten seconds (a sound server slow to start
// a stream) unless the wait is interrupted.
class NoRoomSink : public AudioSink {
public:
    bool write(const int16_t*, std::size_t, const Interrupted& interrupted) override {
        for (int step = 0; step < 1000 && !interrupted(); ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
    }
    long delayFrames() const override { return 0; }
    long bufferFrames() const override { return 0; }
    void discard() override {}
    const char* name() const override { return "no room"; }
};

TEST(DiscPlayer, StopDoesNotWaitForRoomInTheOutput) {
    DiscPlayer player([] { return std::make_unique<NoRoomSink>(); });
    player.play(std::make_unique<CountingSource>(), 0, 75 * 60);
    QTest::qWait(100);
    QElapsedTimer stopping;
    stopping.start();
    player.stop();
    EXPECT_LT(stopping.elapsed(), 2000);
    EXPECT_EQ(player.state(), DiscPlayer::State::Stopped);
}

TEST(DiscPlayer, PauseHoldsThePositionAndResumeGoesOn) {
    DiscPlayer player(silent());
    player.play(std::make_unique<CountingSource>(), 0, 75 * 60);
    ASSERT_TRUE(waitFor([&] { return player.position() > 20; }));
    player.pause();
    EXPECT_EQ(player.state(), DiscPlayer::State::Paused);
    QTest::qWait(200);
    const long held = player.position();
    QTest::qWait(300);
    EXPECT_EQ(player.position(), held);
    player.resume();
    EXPECT_EQ(player.state(), DiscPlayer::State::Playing);
    ASSERT_TRUE(waitFor([&] { return player.position() > held + 10; }));
    player.stop();
    EXPECT_EQ(player.state(), DiscPlayer::State::Stopped);
}

TEST(DiscPlayer, StopEndsPlaybackAndPlayReplacesIt) {
    DiscPlayer player(silent());
    std::atomic<long> lastRead{0};
    player.play(std::make_unique<CountingSource>(1L << 30, &lastRead), 0, 75 * 60);
    ASSERT_TRUE(waitFor([&] { return player.position() > 5; }));
    player.stop();
    const long readWhenStopped = lastRead;
    QTest::qWait(200);
    EXPECT_EQ(lastRead.load(), readWhenStopped);
    EXPECT_EQ(player.state(), DiscPlayer::State::Stopped);

    player.play(std::make_unique<CountingSource>(), 3000, 3075);
    EXPECT_GE(player.position(), 3000);
    ASSERT_TRUE(waitFor([&] { return player.position() > 3005; }));
}

TEST(DiscPlayer, UnreadableSectorsEndPlaybackAsFailed) {
    DiscPlayer player(silent());
    player.play(std::make_unique<CountingSource>(40), 0, 75 * 60);
    ASSERT_TRUE(waitFor([&] { return player.state() == DiscPlayer::State::Failed; }));
    EXPECT_LE(player.position(), 40);
    player.play(std::make_unique<CountingSource>(), 0, 20);
    ASSERT_TRUE(waitFor([&] { return player.state() == DiscPlayer::State::Stopped; }));
}

}  // namespace
