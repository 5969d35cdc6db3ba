#pragma once
// Files and outside tools for the tag editor's tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include "support/ToolRun.h"

namespace TagTestFiles {

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

using TestSupport::ToolRun;
using TestSupport::runTool;
using TestSupport::cliPath;

// A stereo or mono sine-tone WAV file made by ffmpeg.
QString makeWav(const QString& dir, int sampleRate, int channels, int seconds);

// An MP3 file encoded by lame from `wav`; the test fails when lame does.
QString encodeWithLame(const QString& wav, const QString& mp3, const QStringList& lameOptions);

}  // namespace TagTestFiles
