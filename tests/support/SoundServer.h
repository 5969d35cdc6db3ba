#pragma once
// The sound server the test command starts: a null sink that gives ALSA a
// "Master" control. When the test command started one
// (SONVALE_SOUND_SERVER=1) a missing "Master" line is a failure; a bare run
// without a server skips the tests that need it.
#include "core/player/VolumeControl.h"
#include "support/ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QtGlobal>
#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace TestSupport {

inline bool soundServerPromised() { return qEnvironmentVariableIntValue("SONVALE_SOUND_SERVER") == 1; }

// What amixer prints for the arguments.
inline QString amixer(const QStringList& args) { return runTool(QStringLiteral("amixer"), args).outText(); }

// Runs pactl; true when it succeeded.
inline bool pactl(const QStringList& args) { return runTool(QStringLiteral("pactl"), args).exitCode == 0; }

// A playback stream on the sound server, as pactl reports it.
struct SinkInput {
    int index = -1;
    int volumePercent = 0;  // of the loudest channel
    bool muted = false;
};

// This process's playback streams.
inline std::vector<SinkInput> ownSinkInputs() {
    const ToolRun run = runTool(QStringLiteral("pactl"), {"-f", "json", "list", "sink-inputs"});
    std::vector<SinkInput> streams;
    for (const QJsonValue& value : QJsonDocument::fromJson(run.out).array()) {
        const QJsonObject stream = value.toObject();
        if (stream["properties"].toObject()["application.process.id"].toString() != QString::number(::getpid()))
            continue;
        SinkInput input{stream["index"].toInt(), 0, stream["mute"].toBool()};
        const QJsonObject channels = stream["volume"].toObject();
        for (const QString& channel : channels.keys())
            input.volumePercent = std::max(input.volumePercent, channels[channel].toObject()["value_percent"].toString().chopped(1).toInt());
        streams.push_back(input);
    }
    return streams;
}

// The level of what the null sink plays, recorded from its monitor for
// `ms` milliseconds: the root mean square of the samples, 1.0 at full scale.
inline double recordedLevel(int ms) {
    QProcess parec;
    parec.start(QStringLiteral("parec"), {"--device=nullsink.monitor", "--raw", "--format=s16le", "--rate=44100",
                                          "--channels=2", "--latency-msec=20"});
    if (!parec.waitForStarted())
        return -1;
    QTest::qWait(ms);
    parec.terminate();
    parec.waitForFinished();
    const QByteArray bytes = parec.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
    const qsizetype count = bytes.size() / 2;
    const qsizetype settled = std::min<qsizetype>(count, 44100 * 2 / 10);  // the first tenth of a second
    double sum = 0;
    for (qsizetype i = settled; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count > settled ? std::sqrt(sum / double(count - settled)) / 32768.0 : 0;
}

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
