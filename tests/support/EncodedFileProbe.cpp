#include "support/EncodedFileProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

std::vector<int16_t> StereoTone(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<int16_t> pcm(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100;
        pcm[2 * i] = static_cast<int16_t>(16000 * std::sin(2 * std::numbers::pi * 440 * t));
        pcm[2 * i + 1] = static_cast<int16_t>(16000 * std::sin(2 * std::numbers::pi * 660 * t));
    }
    return pcm;
}

namespace {

void addTags(QMap<QString, QString>& tags, const QJsonObject& object) {
    const QJsonObject found = object.value("tags").toObject();
    for (auto it = found.begin(); it != found.end(); ++it)
        tags.insert(it.key().toLower(), it.value().toString());
}

}  // namespace

ProbedAudio ProbeAudioFile(const QString& path) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", path});
    ProbedAudio probed;
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) {
        ADD_FAILURE() << "ffprobe cannot read " << path.toStdString() << ": "
                      << ffprobe.readAllStandardError().toStdString();
        return probed;
    }
    const QJsonObject report = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    const QJsonObject format = report.value("format").toObject();
    const QJsonObject stream = report.value("streams").toArray().first().toObject();
    probed.codec = stream.value("codec_name").toString();
    probed.channels = stream.value("channels").toInt();
    probed.sampleRate = stream.value("sample_rate").toString().toInt();
    probed.bitRate = stream.value("bit_rate").toString().toLongLong();
    if (probed.bitRate == 0)
        probed.bitRate = format.value("bit_rate").toString().toLongLong();
    probed.duration = format.value("duration").toString().toDouble();
    addTags(probed.tags, format);
    addTags(probed.tags, stream);
    return probed;
}

long long DecodedFrameCount(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg cannot decode " << path.toStdString();
        return 0;
    }
    return ffmpeg.readAllStandardOutput().size() / 2;
}
