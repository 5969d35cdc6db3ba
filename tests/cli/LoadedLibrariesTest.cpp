// What sonvale-cli maps into memory: the tag commands start like a small
// tool (no FFmpeg, no libsox, no Qt Gui or Widgets, no sound server client
// with what it brings); the codec module and FFmpeg come in only when a
// conversion needs them.
#include "support/ConvertTestFiles.h"
#include "support/TagTestFiles.h"
#include "core/tags/Id3v1.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TagTestFiles;

namespace {

// The file names of the shared libraries a run initialised, as the dynamic
// loader reports them (LD_DEBUG=libs: "calling init: /path/libX.so.N").
QStringList loadedLibraries(const QStringList& args) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    const ToolRun run = runTool(cliPath(), args, environment);
    EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString();
    const QString marker = QStringLiteral("calling init: ");
    QStringList libraries;
    for (const QString& line : run.err.split('\n')) {
        const qsizetype at = line.indexOf(marker);
        if (at >= 0)
            libraries << QFileInfo(line.mid(at + marker.size()).trimmed()).fileName();
    }
    return libraries;
}

bool anyStartsWith(const QStringList& libraries, const QString& prefix) {
    for (const QString& library : libraries)
        if (library.startsWith(prefix))
            return true;
    return false;
}

class LoadedLibraries : public ::testing::Test {
protected:
    QString taggedMp3() {
        const QString path = dir.filePath("song.mp3");
        writeBytes(path, encodedMp3() + Id3v1::emptyTagBytes());
        return path;
    }
    QByteArray encodedMp3() { return readBytes(ConvertTest::toneMp3()); }
    QTemporaryDir dir;
};

TEST_F(LoadedLibraries, TagCommandsLoadNeitherFfmpegNorQtGuiNorTheSoundServerClient) {
    const QString mp3 = taggedMp3();
    for (const QStringList& args : std::vector<QStringList>{{"tag", "show", mp3},
                                                             {"tag", "set", mp3, "--title", "T"},
                                                             {"mpeginfo", mp3}}) {
        const QStringList libraries = loadedLibraries(args);
        ASSERT_TRUE(anyStartsWith(libraries, "libQt6Core")) << "the loader's report was not read";
        for (const char* unwanted : {"libavcodec", "libavformat", "libswresample", "libsox", "libsonvale_codecs",
                                     "libQt6Gui", "libQt6Widgets", "libpulse", "libX11", "libsystemd", "libdbus"})
            EXPECT_FALSE(anyStartsWith(libraries, unwanted)) << args.join(' ').toStdString() << " loads "
                                                             << unwanted;
    }
}

TEST_F(LoadedLibraries, AConversionLoadsTheCodecModule) {
    const QStringList libraries = loadedLibraries(
        {"convert", "--format", "wav", "--out", dir.filePath("out"), ConvertTest::toneMp3()});
    EXPECT_TRUE(anyStartsWith(libraries, "libsonvale_codecs"));
    EXPECT_TRUE(anyStartsWith(libraries, "libavcodec"));
}

}  // namespace
