#pragma once
// Inputs for the converter's tests, made once per test program, and what
// independent tools (ffprobe, ffmpeg, sox) read from the converter's outputs.
#include "core/convert/AudioFile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ConvertTest {

// A folder of sources that lives as long as the test program:
// tone.wav (1.5 s, 44100 Hz stereo), tone.mp3 (the same through lame),
// adpcm-sample.wav (Microsoft ADPCM, 22050 Hz mono, for ACM).
QString sourceFolder();
QString toneWav();
QString toneMp3();
inline constexpr double ToneSeconds = 1.5;
QString adpcmSample();

// Writes a copy of `source` as `name` in `folder`; returns its path.
QString copyInto(const QString& source, const QString& folder, const QString& name);

struct Probed {
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    long long frames = 0;  // sample frames decoded, after the delay and padding the file declares
    QString error;         // what went wrong when the tools could not read it
};
// ffprobe and ffmpeg on the file; `inputArgs` describe a raw file
// ("-f", "g726", "-code_size", "5").
Probed probe(const QString& path, const QStringList& inputArgs = {});
// sox on a VOX file of 8000 Hz mono.
Probed probeVox(const QString& path);

// What mediainfo reads from the file's audio track, by mediainfo's own
// field names ("BitRate_Mode", "BitRate", "Channels", "SamplingRate",
// "Format_Settings_Mode", "Format_Settings_Emphasis",
// "Encoded_Library_Settings", ...).
QMap<QString, QString> mediaInfoAudio(const QString& path);
// mp3info's facts of the file's first frame ("CRC", "Emphasis", ...).
QMap<QString, QString> mp3Info(const QString& path);

// The frame LAME puts before the audio of an MP3 file: "Xing" (VBR, ABR) or
// "Info" (CBR), and LAME's tag inside it, read from the file's bytes.
struct LameTag {
    QString frameTag;      // "Xing", "Info", or empty when the file has neither
    QString encoder;       // "LAME3.100"; empty without LAME's tag
    int lowpassHz = 0;     // as the tag keeps it, in steps of 100 Hz
    int preset = 0;        // LAME's preset number, 0 for none
};
LameTag readLameTag(const QString& path);

// The identification header on the first page of an Ogg Vorbis file: the
// bit rates in bit/s as written (-1 or 0: not set).
struct VorbisIdentification {
    bool found = false;
    int channels = 0;
    int sampleRate = 0;
    int maximum = 0;
    int nominal = 0;
    int minimum = 0;
};
VorbisIdentification readVorbisIdentification(const QString& path);

// Every file name in a folder, hidden ones too.
QStringList filesIn(const QString& folder);

// The codes an AudioFile reports, in order.
class ErrorRecorder {
public:
    explicit ErrorRecorder(AudioFile& file);
    QList<int> codes;
};

}  // namespace ConvertTest
