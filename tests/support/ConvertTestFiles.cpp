#include "support/ConvertTestFiles.h"

#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ConvertTest {

using TestSupport::runTool;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void make(const QString& path, const QStringList& ffmpegArgs) {
    if (QFile::exists(path))
        return;
    const auto run = runTool("ffmpeg", QStringList{"-v", "error", "-y"} + ffmpegArgs + QStringList{path});
    if (run.exitCode != 0)
        ADD_FAILURE() << "ffmpeg cannot make " << path.toStdString() << ": " << run.err.toStdString();
}

}  // namespace

QString sourceFolder() { return folder().path(); }

QString toneWav() {
    const QString path = folder().filePath("tone.wav");
    make(path, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5:sample_rate=44100", "-f", "lavfi", "-i",
                "sine=frequency=660:duration=1.5:sample_rate=44100", "-filter_complex", "[0][1]amerge=inputs=2",
                "-c:a", "pcm_s16le"});
    return path;
}

QString toneMp3() {
    const QString path = folder().filePath("tone.mp3");
    if (!QFile::exists(path)) {
        const auto run = runTool("lame", {"--quiet", "-b", "128", toneWav(), path});
        if (run.exitCode != 0)
            ADD_FAILURE() << "lame failed: " << run.err.toStdString();
    }
    return path;
}

QString adpcmSample() {
    const QString path = folder().filePath("adpcm-sample.wav");
    make(path, {"-f", "lavfi", "-i", "sine=frequency=300:duration=0.5:sample_rate=22050", "-ac", "1", "-c:a",
                "adpcm_ms"});
    return path;
}

QString copyInto(const QString& source, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    QFile::remove(path);
    if (!QFile::copy(source, path))
        ADD_FAILURE() << "cannot copy " << source.toStdString() << " to " << path.toStdString();
    return path;
}

Probed probe(const QString& path, const QStringList& inputArgs) {
    Probed result;
    const auto info = runTool("ffprobe", QStringList{"-v", "error"} + inputArgs +
                                             QStringList{"-show_streams", "-of", "json", path});
    const QJsonArray streams = QJsonDocument::fromJson(info.out).object().value("streams").toArray();
    if (info.exitCode != 0 || streams.isEmpty()) {
        result.error = "ffprobe: " + info.err;
        return result;
    }
    const QJsonObject stream = streams.first().toObject();
    result.codec = stream.value("codec_name").toString();
    result.sampleRate = stream.value("sample_rate").toString().toInt();
    result.channels = stream.value("channels").toInt();
    const auto decoded = runTool("ffmpeg", QStringList{"-v", "error"} + inputArgs +
                                               QStringList{"-i", path, "-f", "s16le", "-ac", "1", "-"});
    if (decoded.exitCode != 0)
        result.error = "ffmpeg: " + decoded.err;
    result.frames = decoded.out.size() / 2;
    return result;
}

Probed probeVox(const QString& path) {
    Probed result;
    const auto run = runTool("sox", {"-t", "vox", "-r", "8000", "-c", "1", path, "-n", "stat"});
    if (run.exitCode != 0) {
        result.error = "sox: " + run.err;
        return result;
    }
    const auto samples = QRegularExpression("Samples read:\\s+(\\d+)").match(run.err);
    result.codec = "vox";
    result.sampleRate = 8000;  // a VOX file states no rate; sox reads it as told
    result.channels = 1;
    result.frames = samples.captured(1).toLongLong();
    return result;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

ErrorRecorder::ErrorRecorder(AudioFile& file) {
    QObject::connect(&file, &AudioFile::AudioFileError, [this](int code) { codes << code; });
}

}  // namespace ConvertTest
