#pragma once
// The sound server the test command starts: a null sink that gives ALSA a
// "Master" control. When the test command started one
// (SONVALE_SOUND_SERVER=1) a missing "Master" line is a failure; a bare run
// without a server skips the tests that need it.
#include "core/player/VolumeControl.h"
#include "support/ToolRun.h"

#include <QtGlobal>
#include <gtest/gtest.h>

namespace TestSupport {

inline bool soundServerPromised() { return qEnvironmentVariableIntValue("SONVALE_SOUND_SERVER") == 1; }

// What amixer prints for the arguments.
inline QString amixer(const QStringList& args) { return runTool(QStringLiteral("amixer"), args).outText(); }

}  // namespace TestSupport

// In a fixture's SetUp: fails when the promised server has no "Master"
// control, skips the test when there is no server at all.
#define REQUIRE_MASTER_LINE_OR_SKIP()                                                        \
    do {                                                                                     \
        if (!VolumeControl().lineAvailable()) {                                              \
            ASSERT_FALSE(TestSupport::soundServerPromised()) << "the sound server has no Master control"; \
            GTEST_SKIP() << "no sound server with a Master control";                         \
        }                                                                                    \
    } while (false)
