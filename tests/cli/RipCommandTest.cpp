// sonvale-cli rip, run as the built program on generated images.
#include "support/EncodedFileProbe.h"
#include "support/DiscTestSupport.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

ToolRun rip(const QStringList& args, const QString& dataHome) { return runCli(QStringList{"rip"} + args, dataHome); }

class RipCommand : public ::testing::Test {
protected:
    void SetUp() override {
        cue = makeImage(dir.path(), "disc.cue", {"tone:440:2", "noise:1", "data:1", "tone:880:1"}, &writer);
        ASSERT_FALSE(cue.isEmpty());
        out = dir.filePath("out");
    }
    QStringList files() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
    QTemporaryDir home, dir;
    DiscImageWriter writer;
    QString cue, out;
};

TEST_F(RipCommand, WaveOfEveryAudioTrackIsTheDiscsPcm) {
    const ToolRun r = rip({cue, "--format", "wav", "--out", out}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(files(), (QStringList{"Track 1.wav", "Track 2.wav", "Track 4.wav"}));
    EXPECT_EQ(readWavPcm(out + "/Track 4.wav"), trackPcmBytes(writer, 4));
}

TEST_F(RipCommand, ChosenTracksToMp3WithTheCachedTitlesAndTheBitrate) {
    const QString id = runCli({"toc", cue}, home.path()).outText().section('\n', 0, 0);
    QDir().mkpath(home.path() + "/sonvale/CDDB");
    QFile cache(home.path() + "/sonvale/CDDB/" + id + ".db");
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write("Intro: Part/One\r\nNoise\r\nData\r\n7\r\n");
    cache.close();

    const ToolRun r = rip({cue, "--tracks", "1,4", "--bitrate", "192", "--jitter", "2", "--out", out}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(files(), (QStringList{"07.mp3", "Intro  Part One.mp3"}));
    const ProbedAudio probe = ProbeAudioFile(out + "/Intro  Part One.mp3");
    EXPECT_EQ(probe.codec, "mp3");
    EXPECT_EQ(probe.bitRate / 1000, 192);
    EXPECT_EQ(probe.tags.value("title"), "Intro  Part One");
    EXPECT_EQ(DecodedFrameCount(out + "/Intro  Part One.mp3"), 2 * 44100);
}

TEST_F(RipCommand, ExistingFilesAreKept) {
    QDir().mkpath(out);
    QFile existing(out + "/Track 1.ogg");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    const ToolRun r = rip({cue, "--format", "ogg", "--tracks", "1", "--out", out}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(files(), (QStringList{"Track 1 .ogg", "Track 1.ogg"}));
    EXPECT_EQ(QFile(out + "/Track 1.ogg").size(), 4);
    EXPECT_EQ(ProbeAudioFile(out + "/Track 1 .ogg").codec, "vorbis");
}

TEST_F(RipCommand, BadInputGivesOneLineAndNonZeroExit) {
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{cue}, 2},                                           // no --out
        {{cue, "--format", "flac", "--out", "x"}, 2},         // unknown format
        {{cue, "--tracks", "3", "--out", "x"}, 2},            // data track
        {{cue, "--tracks", "9", "--out", "x"}, 2},            // no such track
        {{cue, "--jitter", "5", "--out", "x"}, 2},            // bad jitter mode
        {{dir.filePath("missing.cue"), "--out", "x"}, 1},     // no such image
        {{cue, "--out", dir.filePath("file/sub")}, 1},        // folder under a file
        {{cue, "--format", "mp3", "--bitrate", "33", "--out", dir.filePath("o")}, 1},  // rate LAME lacks
    };
    for (const auto& c : cases) {
        const ToolRun r = rip(c.args, home.path());
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("sonvale-cli: ")) << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(dir.filePath("o")).entryList(QDir::Files).isEmpty());
}

}  // namespace

namespace {

TEST(RipCommandInterrupted, LeavesNoPartialFile) {
    QTemporaryDir home, dir;
    const QString cue = makeImage(dir.path(), "long.cue", {"noise:300", "noise:300"});
    ASSERT_FALSE(cue.isEmpty());
    const QString out = dir.filePath("out");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    p.setProcessEnvironment(env);
    p.start(cliPath(), {"rip", cue, "--out", out});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(out).entryList(QDir::Files).isEmpty(); }, 20000));
    p.terminate();  // as Ctrl+C: the job is cancelled
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains("ripping cancelled"));
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty()) << QDir(out).entryList(QDir::Files).join(' ').toStdString();
}

}  // namespace
