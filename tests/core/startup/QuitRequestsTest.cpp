// SIGTERM, SIGINT and SIGHUP as requests to end the program.
#include "core/startup/QuitRequests.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

void (*handlerOf(int signalNumber))(int) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
}

class QuitRequestsTest : public ::testing::TestWithParam<int> {};

TEST_P(QuitRequestsTest, ASignalBecomesOneRequestOnTheMainThread) {
    const int signalNumber = GetParam();
    {
        QuitRequests first;
        QuitRequests second;
        QSignalSpy firstSeen(&first, &QuitRequests::requested);
        QSignalSpy secondSeen(&second, &QuitRequests::requested);
        ASSERT_EQ(::raise(signalNumber), 0);  // would end the program if not caught
        EXPECT_TRUE(QTest::qWaitFor([&] { return !firstSeen.isEmpty(); }, 5000));
        ASSERT_EQ(firstSeen.size(), 1);
        EXPECT_EQ(firstSeen[0][0].toInt(), signalNumber);
        EXPECT_EQ(secondSeen.size(), 1);
        // After the first request the signal has its default action again,
        // so a second one ends the program at once.
        EXPECT_EQ(handlerOf(signalNumber), SIG_DFL);
    }
    EXPECT_EQ(handlerOf(signalNumber), SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitRequestsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(QuitRequests, ASignalTheProgramIgnoredStaysIgnored) {
    std::signal(SIGHUP, SIG_IGN);
    {
        QuitRequests requests;
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
        EXPECT_NE(handlerOf(SIGTERM), SIG_DFL);
    }
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
