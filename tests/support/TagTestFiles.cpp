#include "support/TagTestFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace TagTestFiles {

QByteArray readBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString makeWav(const QString& dir, int sampleRate, int channels, int seconds) {
    const QString wav = QDir(dir).filePath(QStringLiteral("tone_%1_%2_%3.wav").arg(sampleRate).arg(channels).arg(seconds));
    const ToolRun run = runTool(QStringLiteral("ffmpeg"),
                                {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                 QStringLiteral("sine=frequency=440:duration=%1:sample_rate=%2").arg(seconds).arg(sampleRate),
                                 "-ac", QString::number(channels), wav});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return wav;
}

QString encodeWithLame(const QString& wav, const QString& mp3, const QStringList& lameOptions) {
    const ToolRun run = runTool(QStringLiteral("lame"), QStringList{"--quiet"} + lameOptions + QStringList{wav, mp3});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return mp3;
}

}  // namespace TagTestFiles
