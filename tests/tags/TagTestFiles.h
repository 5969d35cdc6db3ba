#pragma once
// Files and outside tools for the tag editor's tests.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TagTestFiles {

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

struct ToolRun {
    int exitCode = -1;
    QByteArray out;  // as the tool wrote it
    QString err;
};
// Runs a program to its end (no shell in between).
ToolRun runTool(const QString& program, const QStringList& args);

// A stereo or mono sine-tone WAV file made by ffmpeg.
QString makeWav(const QString& dir, int sampleRate, int channels, int seconds);

// An MP3 file encoded by lame from `wav`; the test fails when lame does.
QString encodeWithLame(const QString& wav, const QString& mp3, const QStringList& lameOptions);

// sonvale-cli as built next to the tests.
QString cliPath();

}  // namespace TagTestFiles
