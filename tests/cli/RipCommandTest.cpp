// sonvale-cli rip, run as the built program on generated images.
#include "support/EncodedFileProbe.h"
#include "support/DiscTestSupport.h"
#include "support/ImageTestFiles.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// Every call runs the program's rip subcommand. dataHome is the data folder the run reads from,
// which is where the title cache written in ChosenTracksToMp3WithTheCachedTitlesAndTheBitrate is
// found, so each test can give it its own empty one.
ToolRun rip(const QStringList& args, const QString& dataHome) { return runCli(QStringList{"rip"} + args, dataHome); }

// Each test gets a four-track image whose third track is data, so a full rip yields files for
// tracks 1, 2 and 4 only.
class RipCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The writer is kept so tests can compare a ripped track with the PCM that was written for
        // it. The last field is the length in seconds: track 1 is later expected to decode to 2 *
        // 44100 frames.
        cue = makeImage(dir.path(), "disc.cue", {"tone:440:2", "noise:1", "data:1", "tone:880:1"}, &writer);
        ASSERT_FALSE(cue.isEmpty());
        // The output folder is only named here, not created: the rip must create it, and usage
        // errors must leave it absent.
        out = dir.filePath("out");
    }
    // Lists only regular files, sorted by name, so expected lists are written in name order
    // ("07.mp3" before "Intro  Part One.mp3").
    QStringList files() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
    // The data home is separate from the image folder, so the cache and other data never show up
    // among the ripped files.
    QTemporaryDir home, dir;
    DiscImageWriter writer;
    QString cue, out;
};

// The data track is skipped, but the names keep the disc's numbering: track 4 is "Track 4.wav",
// not "Track 3.wav".
TEST_F(RipCommand, WaveOfEveryAudioTrackIsTheDiscsPcm) {
    const ToolRun r = rip({cue, "--format", "wav", "--out", out}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(files(), (QStringList{"Track 1.wav", "Track 2.wav", "Track 4.wav"}));
    // The WAVE's PCM must equal, byte for byte, the PCM the writer put on the disc for track 4.
    EXPECT_EQ(readWavPcm(out + "/Track 4.wav"), trackPcmBytes(writer, 4));
}

TEST_F(RipCommand, ChosenTracksToMp3WithTheCachedTitlesAndTheBitrate) {
    // The first line of the toc output is the disc id, which names the cache file the rip must
    // find.
    const QString id = runCli({"toc", cue}, home.path()).outText().section('\n', 0, 0);
    QDir().mkpath(home.path() + "/sonvale/CDDB");
    QFile cache(home.path() + "/sonvale/CDDB/" + id + ".db");
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    // One line per track. Track 1's ':' and '/' each become a blank ("Intro: Part/One" gives
    // "Intro  Part One"), and the fourth line "7" gives the file "07.mp3".
    cache.write("Intro: Part/One\r\nNoise\r\nData\r\n7\r\n");
    cache.close();

    // No --format is given, so this is the default MP3 (see Mp3AsTheWindowOpens). Jitter mode 2 is
    // accepted; 5 is rejected below.
    const ToolRun r = rip({cue, "--tracks", "1,4", "--bitrate", "192", "--jitter", "2", "--out", out}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(files(), (QStringList{"07.mp3", "Intro  Part One.mp3"}));
    const ProbedAudio probe = ProbeAudioFile(out + "/Intro  Part One.mp3");
    EXPECT_EQ(probe.codec, "mp3");
    // ffprobe reports bits per second, so 192000 / 1000 = 192.
    EXPECT_EQ(probe.bitRate / 1000, 192);
    EXPECT_EQ(probe.tags.value("title"), "Intro  Part One");
    // Two seconds at 44100 frames per second: the MP3 must decode to exactly the track's length,
    // with no added frames.
    EXPECT_EQ(DecodedFrameCount(out + "/Intro  Part One.mp3"), 2 * 44100);
}

// A file that already has the target name is not overwritten; the new file gets a blank before its
// extension instead.
TEST_F(RipCommand, ExistingFilesAreKept) {
    QDir().mkpath(out);
    QFile existing(out + "/Track 1.ogg");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    const ToolRun r = rip({cue, "--format", "ogg", "--tracks", "1", "--out", out}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(files(), (QStringList{"Track 1 .ogg", "Track 1.ogg"}));
    // Four bytes is "mine": the old file is untouched.
    EXPECT_EQ(QFile(out + "/Track 1.ogg").size(), 4);
    EXPECT_EQ(ProbeAudioFile(out + "/Track 1 .ogg").codec, "vorbis");
}

// Usage errors exit with 2, and failures found while running exit with 1. Either way stderr starts
// with the program's name.
TEST_F(RipCommand, BadInputGivesOneLineAndNonZeroExit) {
    // A regular file named "file", so that "file/sub" cannot be created as a folder.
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
    // The rejected MP3 bitrate is only found out at run time, yet it must leave no file in the
    // folder it was given.
    EXPECT_TRUE(QDir(dir.filePath("o")).entryList(QDir::Files).isEmpty());
}

// The options the window's "Output Settings" frame offers, and the defaults
// it opens with: ffprobe reads what was written.
struct OptionCase {
    // Both the gtest parameter name and the printed value.
    const char* name;
    QStringList options;
    const char* file;
    const char* codec;
    int channels;
    int sampleRate;
    int kbps;  // 0: not checked
};
// Makes gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

// Reuses RipCommand's image and folders, so every choice is ripped from the same disc.
class RipOptions : public RipCommand, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(RipOptions, WriteWhatTheWindowWritesWithTheSameChoices) {
    const OptionCase& c = GetParam();
    // The options come after the common arguments; only track 1 is ripped, which keeps each case
    // short.
    const ToolRun r = rip(QStringList{cue, "--tracks", "1", "--out", out} + c.options, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const ProbedAudio probe = ProbeAudioFile(out + "/" + c.file);
    EXPECT_EQ(probe.codec, c.codec);
    EXPECT_EQ(probe.channels, c.channels);
    EXPECT_EQ(probe.sampleRate, c.sampleRate);
    // A case with 0 kbps checks codec, channels and sample rate only.
    if (c.kbps > 0) {
        EXPECT_EQ(probe.bitRate / 1000, c.kbps);
    }
}

// The parameter names become the test names, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Choices, RipOptions,
    ::testing::Values(
        OptionCase{"Mp3AsTheWindowOpens", {}, "Track 1.mp3", "mp3", 2, 44100, 128},
        OptionCase{"Mp3MonoStudio", {"--channels", "mono", "--quality", "studio", "--bitrate", "96"}, "Track 1.mp3",
                   "mp3", 1, 44100, 96},
        OptionCase{"OggVorbisAtItsListsRate", {"--format", "ogg"}, "Track 1.ogg", "vorbis", 2, 44100, 128},
        // WMA as the window chooses it: 128 kbit/s is a stereo rate, at the
        // lowest of its sample rates.
        OptionCase{"WmaAsTheWindowChoosesIt", {"--format", "wma"}, "Track 1.wma", "wmav2", 2, 44100, 128},
        OptionCase{"WmaStereo44100", {"--format", "wma", "--channels", "stereo", "--rate", "44100", "--bitrate", "64"},
                   "Track 1.wma", "wmav2", 2, 44100, 64}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// Each case is an option that does not belong to the chosen format, or a value it cannot use. Each
// must exit with 2 and print exactly one stderr line.
TEST_F(RipCommand, OptionsOfAnotherFormatOrValuesTheEncoderLacksAreUsageErrors) {
    const QList<QStringList> cases = {
        {"--format", "ogg", "--quality", "studio"}, {"--format", "wav", "--channels", "mono"},
        {"--format", "mp3", "--rate", "44100"},     {"--format", "wma", "--rate", "12345"},
        {"--format", "wma", "--channels", "joint-stereo"}, {"--channels", "quad"},
        {"--quality", "best"},                      {"--bitrate", "-5"},
        {"--format", "wma", "--bitrate", "16"},  // a rate FFmpeg's WMA encoder writes nothing at
    };
    for (const QStringList& options : cases) {
        const ToolRun r = rip(QStringList{cue, "--out", out} + options, home.path());
        EXPECT_EQ(r.exitCode, 2) << options.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("sonvale-cli: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    // Usage errors are found before the output folder is made.
    EXPECT_FALSE(QDir(out).exists());
}

}  // namespace

namespace {

// Every file in the folder, hidden ones too.
QStringList everyFile(const QString& folder) {
    // Hidden files must be included because the rip's temporary files start with '.'.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// sonvale-cli rip running in the background.
class RunningRip {
public:
    // Starts the rip without waiting, with XDG_DATA_HOME pointing at the test's data folder, so
    // tests can act while it runs.
    RunningRip(const QString& dataHome, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dataHome);
        process.setProcessEnvironment(env);
        process.start(cliPath(), QStringList{"rip"} + args);
    }
    // If a failed ASSERT returns early while the program still runs, it is killed and reaped here
    // rather than left behind.
    ~RunningRip() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QProcess process;
};

// A job's temporary file is there: the job is writing a track.
bool writing(const QString& folder) {
    // A name with this prefix means some track is being written and has not yet been renamed.
    const QStringList files = everyFile(folder);
    return std::any_of(files.begin(), files.end(), [](const QString& f) { return f.startsWith(".sonvale-rip-"); });
}

// The parameter is the signal number sent to the running rip.
class RipSignals : public ::testing::TestWithParam<int> {};

// SIGTERM, SIGINT (Ctrl+C) and SIGHUP (the terminal closed) cancel the job
// as Cancel does: the finished track stays whole, the interrupted ones leave
// no file, neither under a final name nor a temporary one.
TEST_P(RipSignals, CancelTheJobAndLeaveNoPartialFile) {
    QTemporaryDir home, dir;
    // Track 1 lasts 2 s and tracks 2 and 3 last 300 s each, so the signal lands while track 2 is
    // being written.
    const QString cue = makeImage(dir.path(), "long.cue", {"noise:2", "noise:300", "noise:300"});
    ASSERT_FALSE(cue.isEmpty());
    const QString out = dir.filePath("out");
    RunningRip rip(home.path(), {cue, "--out", out});
    // Waiting for both a finished track 1 and a temporary file means track 2 is in progress. On
    // timeout, the folder's contents are printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out + "/Track 1.mp3") && writing(out); }, 30000))
        << everyFile(out).join(", ").toStdString();
    // Sends the signal under test to the program itself.
    ASSERT_EQ(::kill(rip.process.processId(), GetParam()), 0);
    ASSERT_TRUE(rip.process.waitForFinished(30000));
    // NormalExit with code 1 shows the program caught the signal and shut down, instead of being
    // ended by it.
    EXPECT_EQ(rip.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(rip.process.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(rip.process.readAllStandardError()).contains("ripping cancelled"));
    // Track 2's temporary file is gone and track 3 was never started.
    EXPECT_EQ(everyFile(out), QStringList{"Track 1.mp3"});
    EXPECT_EQ(DecodedFrameCount(out + "/Track 1.mp3"), 2 * 44100);
}

INSTANTIATE_TEST_SUITE_P(Signals, RipSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Readable suffixes for the three signal numbers.
                             return std::string(info.param == SIGTERM ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });

// A rip killed outright leaves its track only under a temporary name; the
// next rip into that folder removes it.
TEST(RipKilled, LeavesOnlyATemporaryFileThatTheNextRipRemoves) {
    QTemporaryDir home, dir;
    const QString cue = makeImage(dir.path(), "long.cue", {"noise:300"});
    ASSERT_FALSE(cue.isEmpty());
    const QString out = dir.filePath("out");
    {
        RunningRip rip(home.path(), {cue, "--out", out});
        ASSERT_TRUE(QTest::qWaitFor([&] { return writing(out); }, 30000));
        // QProcess::kill sends SIGKILL on Unix, so the program gets no chance to clean up.
        rip.process.kill();
        rip.process.waitForFinished();
    }
    const QStringList left = everyFile(out);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(".sonvale-rip-")) << left[0].toStdString();

    const QString shortCue = makeImage(dir.path(), "short.cue", {"tone:440:1"});
    // This rip only writes track 1, but it still removes the earlier rip's leftover temporary
    // file.
    const ToolRun next = runCli({"rip", shortCue, "--format", "wav", "--out", out}, home.path());
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(everyFile(out), QStringList{"Track 1.wav"});
}

// The tone of an audio file, in Hz: its zero crossings as ffmpeg decodes it.
double ToneOf(const QString& path) {
    // Decodes to mono signed 16-bit raw samples on stdout.
    const ToolRun decoded = runTool("ffmpeg", {"-v", "error", "-i", path, "-ac", "1", "-f", "s16le", "-"});
    const auto* samples = reinterpret_cast<const int16_t*>(decoded.out.constData());
    // Two bytes per sample.
    const qsizetype count = decoded.out.size() / 2;
    int crossings = 0;
    for (qsizetype i = 1; i < count; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    // A tone of f Hz crosses zero 2f times per second. Ten seconds of 440 Hz at 44100 samples per
    // second give about 8800 crossings; 8800 / 2 / 10 = 440. Empty output yields 0.
    return count > 0 ? crossings / 2.0 / (double(count) / 44100) : 0;
}

// Two rips into one folder at once never write into each other's files:
// twelve tracks give twelve files, each the whole of one track.
TEST(RipsAtOnce, NeverOverwriteEachOther) {
    QTemporaryDir home, dir;
    QStringList firstTones, secondTones;
    QList<int> tones;
    // The first disc gets 300, 340, … 500 Hz and the second 320, 360, … 520 Hz. That makes twelve
    // tones 20 Hz apart, so each file's tone names exactly one track.
    for (int t = 0; t < 6; ++t) {
        firstTones << QStringLiteral("tone:%1:10").arg(300 + 40 * t);
        secondTones << QStringLiteral("tone:%1:10").arg(320 + 40 * t);
        tones << 300 + 40 * t << 320 + 40 * t;
    }
    const QString firstCue = makeImage(dir.filePath("a"), "a.cue", firstTones);
    const QString secondCue = makeImage(dir.filePath("b"), "b.cue", secondTones);
    const QString out = dir.filePath("out");
    {
        // Both rips start before either is waited on, so they write into the same folder at the
        // same time with the same default track names.
        RunningRip a(home.path(), {firstCue, "--out", out});
        RunningRip b(home.path(), {secondCue, "--out", out});
        for (RunningRip* rip : {&a, &b}) {
            ASSERT_TRUE(rip->process.waitForFinished(120000));
            EXPECT_EQ(rip->process.exitCode(), 0) << rip->process.readAllStandardError().toStdString();
        }
    }
    const QStringList files = everyFile(out);
    // Fewer than twelve files would mean one rip replaced or lost another's file.
    ASSERT_EQ(files.size(), 12) << files.join(" | ").toStdString();
    for (const QString& file : files) {
        // Each file must hold a whole ten-second track.
        EXPECT_EQ(DecodedFrameCount(out + "/" + file), 10 * 44100) << file.toStdString();
        const double tone = ToneOf(out + "/" + file);
        // The 1 Hz tolerance is well under the 20 Hz spacing. Erasing the match stops two files
        // from claiming the same track.
        const auto match = std::find_if(tones.begin(), tones.end(), [&](int t) { return std::abs(t - tone) < 1; });
        ASSERT_NE(match, tones.end()) << file.toStdString() << " holds no one track's tone: " << tone << " Hz";
        tones.erase(match);
    }
}

// A disk that fills up (a file size limit: it holds for root too) fails the
// tracks with the system's reason and leaves no file behind.
TEST(RipFullDisk, FailsEachTrackAndLeavesNothing) {
    QTemporaryDir home, dir;
    const QString cue = makeImage(dir.path(), "disc.cue", {"tone:440:2", "tone:550:2"});
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    // SIGXFSZ is ignored so that writes past the limit fail with an error instead of killing the
    // process. ulimit -f 64 caps the file size at 64 blocks, far below a two-second CD-audio WAVE.
    // exec makes the program the process that carries the limit; $0, $1 and $2 are the program,
    // the cue and the folder.
    const ToolRun r = runTool("/bin/bash",
                              {"-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" rip \"$1\" --format wav --out \"$2\"",
                               cliPath(), cue, out},
                              env);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // One message per track, ending in the system's text for the failed write.
    EXPECT_EQ(r.err.count(": cannot write to a file in \"" + out + "/\": File too large"), 2) << r.err.toStdString();
    // The folder existed beforehand, so an empty list means every partial file was removed.
    EXPECT_TRUE(everyFile(out).isEmpty()) << everyFile(out).join(", ").toStdString();
}

}  // namespace

namespace {

using ImageTest::UserAlbum;

class RipAlbumLayouts : public ::testing::TestWithParam<UserAlbum::Layout> {};

// Each track's WAVE holds exactly the PCM the album was made from, named
// after its CD-Text title, with the disc's PERFORMER and TITLE as artist and
// album.
TEST_P(RipAlbumLayouts, EveryTrackIsBitExactWaveNamedAndTaggedByTheCdText) {
    QTemporaryDir home, dir;
    QString error;
    // Returns the written sheet's path, or an empty string with the reason in error.
    const QString sheet = UserAlbum::write(dir.path(), GetParam(), &error);
    ASSERT_FALSE(sheet.isEmpty()) << error.toStdString();
    const QString out = dir.filePath("out");
    const ToolRun r = rip({sheet, "--format", "wav", "--out", out}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Track 3 has no CD-Text title, so it gets the default name.
    const QStringList names{"Ouverture.wav", QString::fromUtf8("Caf\u00e9 Noir.wav"), "Track 3.wav"};
    for (int track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        const QString file = QDir(out).filePath(names[track - 1]);
        // littleEndian turns the album's samples into the byte order a WAVE stores.
        EXPECT_TRUE(readWavPcm(file) == ImageTest::littleEndian(UserAlbum::track(track)));
        const ProbedAudio probe = ProbeAudioFile(file);
        // The title tag is the file name without its extension, including "Track 3" for the
        // untitled track.
        EXPECT_EQ(probe.tags.value("title"), QFileInfo(names[track - 1]).completeBaseName());
        EXPECT_EQ(probe.tags.value("artist"), UserAlbum::performer());
        EXPECT_EQ(probe.tags.value("album"), UserAlbum::title());
    }
}

// Each layout is the same album stored differently, so every one must give the same three files.
INSTANTIATE_TEST_SUITE_P(Cli, RipAlbumLayouts,
                         ::testing::Values(UserAlbum::Layout::OtherBinName, UserAlbum::Layout::UpperCaseSheet,
                                           UserAlbum::Layout::Wave, UserAlbum::Layout::Flac));

}  // namespace
