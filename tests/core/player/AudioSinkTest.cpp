#include "core/player/AudioSink.h"
#include "support/SoundServer.h"

#include <QtGlobal>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Half a second of audio takes about half a second to go through either
// output: the player's positions rely on that pace. The bounds are loose on
// purpose; this checks the pace, not the machine's speed.
double secondsToPlayHalfASecond(AudioSink& sink) {
    std::vector<int16_t> block(4410 * 2, 0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(sink.write(block.data(), 4410, [] { return false; }));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return elapsed + double(sink.delayFrames()) / 44100.0;
}

TEST(AudioSink, SilentOutputKeepsRealTimePace) {
    auto sink = openSilentSink();
    EXPECT_STREQ(sink->name(), "silent");
    EXPECT_GT(secondsToPlayHalfASecond(*sink), 0.45);
}

TEST(AudioSink, DefaultOutputIsAlsaWhenTheSoundServerRuns) {
    auto sink = openAudioSink();
    if (TestSupport::soundServerPromised()) {
        EXPECT_STREQ(sink->name(), "ALSA default");
    }
    EXPECT_GT(secondsToPlayHalfASecond(*sink), 0.2);
    sink->discard();
    EXPECT_EQ(sink->delayFrames(), 0);
}

}  // namespace
