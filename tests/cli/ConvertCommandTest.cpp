// sonvale-cli convert as a user runs it.
#include "support/ConvertTestFiles.h"
#include "support/QtPrinters.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace ConvertTest;
using TestSupport::runCli;

namespace {

// Each test gets three fresh folders: home is handed to every run as its data folder, sources
// holds inputs and out receives results. convert() puts the command name before the given
// arguments.
class ConvertCli : public ::testing::Test {
protected:
    TestSupport::ToolRun convert(const QStringList& args) { return runCli(QStringList{"convert"} + args, home.path()); }
    QTemporaryDir home, sources, out;
};

// Three good WAVs, with an empty broken.mp3 inserted at index 1 so that a failure sits between
// successes, and a file that never exists at the end. With two jobs the run must still fail with
// 1, write exactly two error lines and produce three Ogg files.
TEST_F(ConvertCli, ConvertsSeveralFilesAtOnceAndReportsEachFailureOnItsOwnLine) {
    QStringList files;
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        files << copyInto(toneWav(), sources.path(), name);
    const QString broken = sources.filePath("broken.mp3");
    // Opening for writing creates a zero-byte file, and the temporary QFile closes it at the end
    // of the statement.
    QFile(broken).open(QIODevice::WriteOnly);
    files.insert(1, broken);
    const QString missing = sources.filePath("missing.wav");
    files << missing;

    const auto run = convert(QStringList{"--format", "ogg", "--jobs", "2", "--delete-source", "--out", out.path()} + files);
    EXPECT_EQ(run.exitCode, 1);
    const QStringList errorLines = run.err.trimmed().split('\n');
    EXPECT_EQ(errorLines.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(broken + ": is empty (error")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(missing + ": does not exist (error")) << run.err.toStdString();
    EXPECT_EQ(filesIn(out.path()), (QStringList{"a.ogg", "b.ogg", "c.ogg"}));
    // With --delete-source a.wav, b.wav and c.wav are removed once converted. broken.mp3 failed
    // and so stays, and missing.wav never existed.
    EXPECT_EQ(filesIn(sources.path()), QStringList{"broken.mp3"}) << "converted sources are deleted, the rest kept";
    for (const char* name : {"a.ogg", "b.ogg", "c.ogg"}) {
        EXPECT_TRUE(run.outText().contains(QDir(out.path()).filePath(name)));
        EXPECT_EQ(probe(QDir(out.path()).filePath(name)).codec, "vorbis");
    }
}

// The format is picked by its number, not its name, and this test checks that the number yields a
// .g726 file at 8000 frames a second.
TEST_F(ConvertCli, FormatByPositionWithTheWindowsDefaultsAndOptions) {
    const QString source = copyInto(toneMp3(), sources.path(), "song.mp3");
    const auto run = convert({"--format", "10", "--bits", "3", "--out", out.path(), source});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A raw G.726 stream has no header, so the probe must be told the format and the code size,
    // here 3 to match --bits 3.
    const Probed probed = probe(QDir(out.path()).filePath("song.g726"), {"-f", "g726", "-code_size", "3"});
    EXPECT_EQ(probed.codec, "adpcm_g726");
    EXPECT_NEAR(double(probed.frames), ToneSeconds * 8000, 16);
}

// The TrueSpeech output keeps a .wav name, and stdout is exactly that one path. The frame
// tolerance is wider than in the G.726 test.
TEST_F(ConvertCli, DspWritesTrueSpeechAtEightKilohertzMono) {
    const QString source = copyInto(toneWav(), sources.path(), "speech.wav");
    const auto run = convert({"--format", "dsp", "--out", out.path(), source});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString written = QDir(out.path()).filePath("speech.wav");
    EXPECT_EQ(run.outText(), written + "\n");
    const Probed probed = probe(written);
    EXPECT_EQ(probed.codec, "truespeech");
    EXPECT_EQ(probed.sampleRate, 8000);
    EXPECT_EQ(probed.channels, 1);
    EXPECT_NEAR(double(probed.frames), ToneSeconds * 8000, 240);
}

// Every combination must be refused as a usage error (exit 2) with exactly one stderr line. The
// check after the loop shows that none of the runs wrote anything. The source is used in place
// because nothing may touch it.
TEST_F(ConvertCli, RefusesOptionsTheFormatDoesNotOffer) {
    const QString source = toneWav();
    for (const QStringList& args : QList<QStringList>{
             {"--format", "mp3", "--frequency", "22050"},
             {"--format", "gsm", "--frequency", "16000"},
             {"--format", "vox", "--channels", "2"},
             {"--format", "g723", "--bits", "4"},
             {"--format", "wav", "--profile", "3"},
             {"--format", "acm"},
             {"--format", "13"},
             {"--format", "flac"},
         }) {
        const auto run = convert(args + QStringList{"--out", out.path(), source});
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

// Files in the output folder, temporary ones included.
QStringList everyFileIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// A long source, so that a test can act while it is being converted.
QString longMp3(const QString& folder) {
    // Ten minutes (d=600) of a 440 Hz sine, mono at 8 kHz and 8 kbit/s. This is long enough that a
    // conversion is still running when the test acts, yet small on disk.
    const QString source = QDir(folder).filePath("long.mp3");
    const auto made = TestSupport::runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=440:sample_rate=8000:d=600",
                                                      "-ac", "1", "-b:a", "8k", source});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    return source;
}

// Runs the CLI as an asynchronous QProcess so a test can act in mid-conversion. start() must be
// called before writing(). XDG_DATA_HOME is set to home by hand, as the runs through runCli see
// it.
class ConvertFaults : public ConvertCli {
protected:
    // Starts a conversion of `files` to Ogg Vorbis, one at a time, in order.
    void start(const QStringList& files) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home.path());
        cli.setProcessEnvironment(env);
        // --jobs 1 converts the files one after another in argument order, so the test knows which
        // file a .part name belongs to.
        cli.start(TestSupport::cliPath(), QStringList{"convert", "--format", "ogg", "--jobs", "1", "--out", out.path()} + files);
    }
    // Waits until the output folder holds a temporary file: a conversion is writing.
    bool writing() {
        // Polls for up to 30 seconds until exactly one output name contains ".part". filter
        // matches substrings, not just endings.
        return QTest::qWaitFor([&] { return everyFileIn(out.path()).filter(".part").size() == 1; }, 30000);
    }
    QProcess cli;
};

// A conversion killed outright (SIGKILL: nothing runs) leaves the files it
// finished whole and the unfinished one under its temporary name only.
TEST_F(ConvertFaults, KilledConversionLeavesFinishedFilesWholeAndNoPartialFileUnderAFinalName) {
    // The short file must finish (first.ogg appears) and the long one must be writing before the
    // kill, so each kind of output is present at the moment of death.
    const QString first = copyInto(toneWav(), sources.path(), "first.wav");
    start({first, longMp3(sources.path())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return everyFileIn(out.path()).contains("first.ogg"); }, 30000));
    ASSERT_TRUE(writing());
    cli.kill();
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QStringList left = everyFileIn(out.path());
    // Exactly two entries must remain: the finished first.ogg and one hidden ".sonvale-….part"
    // name. No long.ogg may exist under its final name.
    ASSERT_EQ(left.size(), 2) << left.join(", ").toStdString();
    EXPECT_TRUE(left.filter(QRegularExpression("^\\.sonvale-.*\\.part$")).size() == 1) << left.join(", ").toStdString();
    const Probed finished = probe(QDir(out.path()).filePath("first.ogg"));
    EXPECT_EQ(finished.codec, "vorbis") << finished.error.toStdString();
}

// A full disk (a file size limit, which holds for root too) fails each file
// once with the system's reason and leaves nothing that looks complete.
TEST_F(ConvertFaults, FullDiskFailsEachFileOnceAndLeavesNothing) {
    // bash caps every file the CLI writes at 4 blocks with ulimit -f 4. trap '' XFSZ ignores the
    // signal, so oversized writes fail with "File too large" instead of killing the process. "$0"
    // to "$3" are the CLI path, the out folder and the two sources.
    const QStringList files{copyInto(toneWav(), sources.path(), "a.wav"), copyInto(toneWav(), sources.path(), "b.wav")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    const auto run = TestSupport::runTool(
        "/bin/bash",
        QStringList{"-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" convert --format wav --out \"$1\" \"$2\" \"$3\"",
                    TestSupport::cliPath(), out.path()} + files,
        env);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.err.count("File too large"), 2) << run.err.toStdString();
    // Two reasons, one per file, on exactly two lines: after trimming, only one newline separates
    // them.
    EXPECT_EQ(run.err.trimmed().count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(everyFileIn(out.path()).isEmpty()) << everyFileIn(out.path()).join(", ").toStdString();
}

// A source whose data vanishes while it is read (cut short: a file removed
// while open stays readable here) is reported, its output is not left as
// complete, and the files after it are still converted.
TEST_F(ConvertFaults, SourceThatVanishesWhileReadIsReportedAndTheJobGoesOn) {
    // The long source is listed first so that it is the file being written when writing() sees the
    // .part name.
    const QString gone = longMp3(sources.path());
    const QString last = copyInto(toneWav(), sources.path(), "last.wav");
    start({gone, last});
    ASSERT_TRUE(writing());
    // Truncating to zero bytes cuts the source short while the CLI still has it open; per the
    // comment above, removing it would leave it readable.
    ASSERT_TRUE(QFile::resize(gone, 0));
    // The longer wait leaves time for last.wav to be converted after the failure.
    ASSERT_TRUE(cli.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(gone)) << err.toStdString();
    // Only last.ogg may be left, with no temporary or partial output from the source that was cut
    // short.
    EXPECT_EQ(everyFileIn(out.path()), QStringList{"last.ogg"});
}

// Each instance receives a signal number as its parameter.
class ConvertSignals : public ConvertCli, public ::testing::WithParamInterface<int> {};

// SIGTERM, SIGINT (Ctrl+C) and SIGHUP (the terminal closed) cancel the
// conversion: the program ends cleanly and the unfinished file goes.
TEST_P(ConvertSignals, CancelTheConversionAndLeaveNoPartialFile) {
    // This is the same ten-minute source that longMp3 builds, made inline here.
    const QString source = sources.filePath("long.mp3");
    const auto made = TestSupport::runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=440:sample_rate=8000:d=600",
                                                      "-ac", "1", "-b:a", "8k", source});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    cli.setProcessEnvironment(env);
    cli.start(TestSupport::cliPath(), {"convert", "--format", "ogg", "--out", out.path(), source});
    const auto everyFile = [&] { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); };
    // Any file appearing, the hidden temporary name included, shows that writing has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !everyFile().isEmpty(); }, 30000)) << "the conversion is writing";
    // ::kill sends the chosen signal straight to the CLI's process id. QProcess::terminate could
    // send only SIGTERM.
    ASSERT_EQ(::kill(cli.processId(), GetParam()), 0);
    ASSERT_TRUE(cli.waitForFinished(30000));
    // NormalExit with code 1 means the program handled the signal and ended itself; death by the
    // signal would report CrashExit. "0 of 1 files" shows that none finished.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(cli.readAllStandardError()).contains("converting cancelled; 0 of 1 files"));
    EXPECT_TRUE(everyFile().isEmpty()) << everyFile().join(", ").toStdString();
}

// The name generator maps each signal number to a readable suffix for the test name.
INSTANTIATE_TEST_SUITE_P(Signals, ConvertSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });

}  // namespace
