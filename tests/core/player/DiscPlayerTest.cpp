#include "core/player/DiscPlayer.h"

#include <QTest>
#include <atomic>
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
