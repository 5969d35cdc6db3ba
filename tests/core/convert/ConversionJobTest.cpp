// Naming, cancelling, deleting the source, and sources or outputs that
// cannot be used: the run goes on, nothing half-written stays.
#include "support/ConvertTestFiles.h"
#include "core/convert/ConversionJob.h"
#include "support/QtPrinters.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ConvertTest;

namespace {

bool goOn(int) { return true; }

ConverterSettings settingsFor(OutputFormat format) {
    ConverterSettings s;
    s.format = format;
    return s;
}

struct NamingCase {
    const char* name;
    QString folder;
    QString source;
    OutputFormat format;
    QString target;
};

class Naming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(Naming, TargetIsFolderBaseNameAndExtension) {
    EXPECT_EQ(targetPathFor(GetParam().folder, GetParam().source, GetParam().format), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Naming,
    ::testing::Values(
        NamingCase{"WaveToMp3", "/data/Out/", "/home/me/Music/song.wav", OutputFormat::Mp3, "/data/Out/song.mp3"},
        NamingCase{"MpegToMp3", "/data/Out/", "/home/me/Music/clip.mpeg", OutputFormat::Mp3, "/data/Out/clip.mp3"},
        NamingCase{"SourceItselfGetsOne", "/data/Out/", "/data/Out/song.wav", OutputFormat::Wave,
                   "/data/Out/song 1.wav"},
        NamingCase{"G723SourceItself", "/data/Out/", "/data/Out/a.g723", OutputFormat::G723, "/data/Out/a 1.g723"},
        NamingCase{"SourceItselfInOtherCase", "/data/Out/", "/data/OUT/Song.WAV", OutputFormat::Wave,
                   "/data/Out/Song 1.wav"},
        NamingCase{"SourceItselfThroughDot", "/data/./Out/", "/data/Out/song.wav", OutputFormat::MsAdpcm,
                   "/data/./Out/song 1.wav"},
        NamingCase{"EmptyFolderIsRelative", "", "/home/me/song.wav", OutputFormat::OggVorbis, "song.ogg"},
        NamingCase{"NameWithoutDot", "/o/", "/music/README", OutputFormat::MuLaw, "/o/README.raw"},
        NamingCase{"OnlyTheLastDotEndsTheName", "/o/", "/music/a.b.c.wav", OutputFormat::Vox, "/o/a.b.c.vox"},
        NamingCase{"DotInFolderOnly", "/o/", "/music.d/track", OutputFormat::Gsm, "/o/track.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

class ConversionJob : public ::testing::Test {
protected:
    QString outFolder() const { return out.path() + "/"; }
    ConversionResult convert(const QString& source, OutputFormat format = OutputFormat::Wave,
                             bool deleteSource = false, const ProgressStep& progress = goOn) {
        const ConverterSettings settings = settingsFor(format);
        ConverterPanel::applyToWriter(writer, settings);
        return FileConversion(reader, writer).convertNext(settings, outFolder(), source, deleteSource, progress);
    }

    QTemporaryDir sources, out;
    AudioFile reader, writer;
    ErrorRecorder readErrors{reader}, writeErrors{writer};
};

TEST_F(ConversionJob, CancelInTheMiddleLeavesNoOutputAndKeepsTheSource) {
    const QString source = copyInto(toneWav(), sources.path(), "song.wav");
    int blocks = 0;
    QString partialWhileRunning;
    const ConversionResult result = convert(source, OutputFormat::Mp3, true, [&](int percent) {
        if (percent > 0 && percent < 100 && ++blocks == 3) {
            partialWhileRunning = writer.PartialPath();
            return false;
        }
        return true;
    });
    EXPECT_EQ(result.outcome, ConversionOutcome::Cancelled);
    EXPECT_FALSE(partialWhileRunning.isEmpty());
    EXPECT_FALSE(QFile::exists(partialWhileRunning));
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
    EXPECT_TRUE(QFile::exists(source)) << "a cancelled source is never deleted";
    EXPECT_FALSE(result.sourceDeleted);
}

TEST_F(ConversionJob, DeleteSourceOnlyAfterTheOutputIsComplete) {
    const QString source = copyInto(toneWav(), sources.path(), "song.wav");
    bool sourceThereWhileClosing = false;
    const ConversionResult result = convert(source, OutputFormat::OggVorbis, true, [&](int percent) {
        if (percent == 100)
            sourceThereWhileClosing = QFile::exists(source);
        return true;
    });
    ASSERT_EQ(result.outcome, ConversionOutcome::Converted);
    EXPECT_TRUE(sourceThereWhileClosing);
    EXPECT_TRUE(result.sourceDeleted);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_TRUE(probe(result.target).error.isEmpty());
}

TEST_F(ConversionJob, ExistingOutputIsNeverReplacedAndTheSourceStays) {
    const QString source = copyInto(toneWav(), sources.path(), "song.wav");
    QFile existing(out.filePath("song.mp3"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    const ConversionResult result = convert(source, OutputFormat::Mp3, true);
    EXPECT_EQ(result.outcome, ConversionOutcome::NotConverted);
    EXPECT_EQ(writeErrors.codes, QList<int>{AudioFileCode::TargetExists});
    EXPECT_TRUE(QFile::exists(source));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "keep me");
    EXPECT_EQ(filesIn(out.path()), QStringList{"song.mp3"});
}

TEST_F(ConversionJob, ConvertingIntoTheSourcesFolderWritesTheOneName) {
    const QString source = copyInto(toneWav(), out.path(), "song.wav");
    const ConversionResult result = convert(source, OutputFormat::Wave);
    ASSERT_EQ(result.outcome, ConversionOutcome::Converted);
    EXPECT_EQ(result.target, out.filePath("song 1.wav"));
    EXPECT_EQ(filesIn(out.path()), (QStringList{"song 1.wav", "song.wav"}));
}

// A source or an output that cannot be used: the file is not converted, the
// component says why, no file is left in the output folder, the source
// stays, and the next file converts with the same reader and writer.
struct BadCase {
    const char* name;
    std::function<QString(const QString& folder)> makeSource;
    int readCode;
};

QString writeBytes(const QString& folder, const QString& name, const QByteArray& bytes) {
    QFile file(QDir(folder).filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

QString truncatedMp3(const QString& folder) {
    QFile whole(toneMp3());
    whole.open(QIODevice::ReadOnly);
    return writeBytes(folder, "cut.mp3", whole.readAll().left(int(whole.size() / 2)));
}

// A WAVE whose header gives MS ADPCM at 67,116,864 Hz: resampling from it
// would never end.
// A source made from one of the converter input fuzzer's regression inputs
// (whose first byte picks the extension, the rest is the file).
QString fuzzRegressionSource(const QString& folder, const char* input, const char* name) {
    QFile fuzzInput(QStringLiteral(SONVALE_SOURCE_DIR "/fuzz/corpus/audio_input_fuzz/") + input);
    fuzzInput.open(QIODevice::ReadOnly);
    return writeBytes(folder, name, fuzzInput.readAll().mid(1));
}
QString absurdRateWav(const QString& folder) {
    return fuzzRegressionSource(folder, "regression-adpcm-rate-67-mhz", "fast.wav");
}
QString fourHertzSource(const QString& folder) {
    return fuzzRegressionSource(folder, "regression-ea-xas-rate-4-hz", "slow.mp3");
}

class BadSource : public ConversionJob, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSource, IsReportedAndTheRunGoesOn) {
    const QString bad = GetParam().makeSource(sources.path());
    const bool existed = QFileInfo::exists(bad);
    const ConversionResult result = convert(bad, OutputFormat::Mp3, true);
    EXPECT_EQ(result.outcome, ConversionOutcome::NotConverted);
    EXPECT_EQ(readErrors.codes, QList<int>{GetParam().readCode});
    EXPECT_TRUE(writeErrors.codes.isEmpty());
    EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(", ").toStdString();
    EXPECT_EQ(QFileInfo::exists(bad), existed) << "a source that failed is never deleted";

    const QString good = copyInto(toneWav(), sources.path(), "good.wav");
    EXPECT_EQ(convert(good, OutputFormat::Mp3).outcome, ConversionOutcome::Converted);
    EXPECT_EQ(filesIn(out.path()), QStringList{"good.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSource,
    ::testing::Values(
        BadCase{"NotAudio", [](const QString& f) { return writeBytes(f, "notes.wav", QByteArray(4000, 'x')); },
                AudioFileCode::SourceNotAudio},
        BadCase{"Empty", [](const QString& f) { return writeBytes(f, "empty.mp3", {}); }, AudioFileCode::SourceNotAudio},
        BadCase{"TruncatedMp3", truncatedMp3, AudioFileCode::SourceTruncated},
        BadCase{"AbsurdSampleRate", absurdRateWav, AudioFileCode::SourceNotAudio},
        BadCase{"FourHertzSampleRate", fourHertzSource, AudioFileCode::SourceNotAudio},
        BadCase{"Vanished", [](const QString& f) { return QDir(f).filePath("gone.wav"); }, AudioFileCode::SourceMissing},
        BadCase{"Folder", [](const QString& f) { QDir(f).mkdir("dir.wav"); return QDir(f).filePath("dir.wav"); },
                AudioFileCode::SourceUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversionJob, UnreadableSourceIsReported) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString source = copyInto(toneWav(), sources.path(), "locked.wav");
    QFile::setPermissions(source, QFileDevice::Permissions());
    EXPECT_EQ(convert(source).outcome, ConversionOutcome::NotConverted);
    EXPECT_EQ(readErrors.codes, QList<int>{AudioFileCode::SourceUnreadable});
}

TEST_F(ConversionJob, OutputFolderThatIsAFileIsReportedAndTheRunGoesOn) {
    const QString source = copyInto(toneWav(), sources.path(), "song.wav");
    const QString notAFolder = writeBytes(out.path(), "file", "x");
    const ConverterSettings settings = settingsFor(OutputFormat::Wave);
    FileConversion conversion(reader, writer);
    EXPECT_EQ(conversion.convertNext(settings, notAFolder + "/", source, true, goOn).outcome,
              ConversionOutcome::NotConverted);
    EXPECT_EQ(writeErrors.codes, QList<int>{AudioFileCode::TargetUnwritable});
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(conversion.convertNext(settings, outFolder(), source, false, goOn).outcome, ConversionOutcome::Converted);
}

TEST_F(ConversionJob, WindowsMediaSourceThatCannotBeOpenedEndsTheRun) {
    ConverterSettings settings = settingsFor(OutputFormat::WindowsMedia);
    const ConversionResult result = FileConversion(reader, writer).convertNext(
        settings, outFolder(), sources.filePath("missing.wav"), false, goOn);
    EXPECT_EQ(result.outcome, ConversionOutcome::RunEnds);
    EXPECT_EQ(readErrors.codes, QList<int>{AudioFileCode::SourceMissing});
}

TEST_F(ConversionJob, MonoSourceIsMadeStereoAndSixChannelsMixedDown) {
    const QString six = sources.filePath("six.wav");
    ASSERT_EQ(TestSupport::runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                                              "sine=frequency=500:duration=0.5:sample_rate=48000", "-ac", "6", six})
                  .exitCode,
              0);
    const ConversionResult result = convert(six, OutputFormat::Wave);
    ASSERT_EQ(result.outcome, ConversionOutcome::Converted);
    const Probed probed = probe(result.target);
    EXPECT_EQ(probed.channels, 2);
    EXPECT_EQ(probed.sampleRate, 44100);
    EXPECT_NEAR(double(probed.frames), 0.5 * 44100, 2);
}

}  // namespace
