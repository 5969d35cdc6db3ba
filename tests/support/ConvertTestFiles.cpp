/*
 * Makes the converter's test inputs with ffmpeg and lame and reads converted files back with
 * outside tools and raw byte parsing. Every input lives in one static temporary folder. Each maker
 * function builds its file only if it is missing, so each file is made at most once per test
 * program. A tool that fails adds a gtest failure or fills Probed::error instead of throwing.
 * readLameTag and readVorbisIdentification parse just the first 4096 bytes of a file.
 */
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
    // A function-local static is created on first use and removed when the program exits, so paths
    // handed out stay valid across tests.
    static QTemporaryDir dir;
    return dir;
}

void make(const QString& path, const QStringList& ffmpegArgs) {
    if (QFile::exists(path))
        return;
    // The output path comes last, after the caller's arguments; -y lets ffmpeg write it without
    // asking.
    const auto run = runTool("ffmpeg", QStringList{"-v", "error", "-y"} + ffmpegArgs + QStringList{path});
    if (run.exitCode != 0)
        ADD_FAILURE() << "ffmpeg cannot make " << path.toStdString() << ": " << run.err.toStdString();
}

}  // namespace

QString sourceFolder() { return folder().path(); }

QString toneWav() {
    const QString path = folder().filePath("tone.wav");
    // Two sine inputs are merged into two channels, giving a stereo file with a different tone on
    // each side.
    make(path, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5:sample_rate=44100", "-f", "lavfi", "-i",
                "sine=frequency=660:duration=1.5:sample_rate=44100", "-filter_complex", "[0][1]amerge=inputs=2",
                "-c:a", "pcm_s16le"});
    return path;
}

QString toneMp3() {
    const QString path = folder().filePath("tone.mp3");
    if (!QFile::exists(path)) {
        // Builds the MP3 from tone.wav, which toneWav makes first if it is still missing.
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
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(path);
    if (!QFile::copy(source, path))
        ADD_FAILURE() << "cannot copy " << source.toStdString() << " to " << path.toStdString();
    return path;
}

Probed probe(const QString& path, const QStringList& inputArgs) {
    Probed result;
    const auto info = runTool("ffprobe", QStringList{"-v", "error"} + inputArgs +
                                             QStringList{"-show_streams", "-of", "json", path});
    // Only the first stream is read; a failed run or a file with no streams sets error and leaves
    // the other fields at zero.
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
    // The decode is forced to one channel of 16-bit samples, so each frame is 2 bytes: 1.5 s at
    // 44100 Hz is 66150 frames, 132300 bytes.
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
    // sox writes its stat report to standard error, so the sample count is matched there; without
    // a match, frames is 0.
    const auto samples = QRegularExpression("Samples read:\\s+(\\d+)").match(run.err);
    result.codec = "vox";
    result.sampleRate = 8000;  // a VOX file states no rate; sox reads it as told
    result.channels = 1;
    result.frames = samples.captured(1).toLongLong();
    return result;
}

QMap<QString, QString> mediaInfoAudio(const QString& path) {
    QMap<QString, QString> facts;
    const auto run = runTool("mediainfo", {"--Output=JSON", path});
    const QJsonArray tracks =
        QJsonDocument::fromJson(run.out).object().value("media").toObject().value("track").toArray();
    for (const QJsonValue& track : tracks) {
        const QJsonObject object = track.toObject();
        if (object.value("@type").toString() != "Audio")
            continue;
        // Every field of the first Audio track is kept as text.
        for (auto field = object.begin(); field != object.end(); ++field)
            facts.insert(field.key(), field.value().toString());
        return facts;
    }
    ADD_FAILURE() << "mediainfo finds no audio in " << path.toStdString() << ": " << run.err.toStdString();
    return facts;
}

QMap<QString, QString> mp3Info(const QString& path) {
    QMap<QString, QString> facts;
    const auto run = runTool("mp3info", {"-x", path});
    for (const QString& line : run.outText().split('\n')) {
        // Lines split at their first colon; lines with no colon, or with one at the very start,
        // are skipped.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            facts.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return facts;
}

namespace {

QByteArray head(const QString& path, int size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.read(size);
}

// Bytes 00 00 01 0F read as 271.
quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Bytes 44 AC 00 00 read as 0x0000AC44, which is 44100.
qint32 littleEndian32(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return qint32(value);
}

}  // namespace

LameTag readLameTag(const QString& path) {
    LameTag tag;
    const QByteArray bytes = head(path, 4096);
    // The file must start with an MPEG frame sync: 0xFF, then a byte whose top three bits are set.
    if (bytes.size() < 200 || quint8(bytes[0]) != 0xFF || (quint8(bytes[1]) & 0xE0) != 0xE0)
        return tag;
    // After the frame header and the side information: 32 bytes (MPEG-1)
    // or 17 (MPEG-2 and 2.5), half that in mono. LAME keeps the frame's
    // CRC flag but writes no CRC there; other encoders may.
    const bool mpeg1 = ((quint8(bytes[1]) >> 3) & 3) == 3;
    const bool mono = (quint8(bytes[3]) >> 6) == 3;
    const bool crc = (quint8(bytes[1]) & 1) == 0;
    const int sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    // For MPEG-1 stereo without CRC, the tag is looked for at 4 + 32 = 36.
    qsizetype at = 4 + sideInfo;
    const auto tagAt = [&bytes](qsizetype offset) { return bytes.mid(offset, 4) == "Xing" || bytes.mid(offset, 4) == "Info"; };
    // A two-byte CRC may sit before the side information, so the tag is also looked for two bytes
    // later when the CRC flag is set.
    if (!tagAt(at) && crc && tagAt(at + 2))
        at += 2;
    if (!tagAt(at))
        return tag;
    tag.frameTag = QString::fromLatin1(bytes.mid(at, 4));
    // The flags say which of frames (4 bytes), bytes (4), TOC (100) and
    // quality (4) follow.
    const quint32 flags = bigEndian32(bytes, at + 4);
    // Skips the tag name and flags (8 bytes) and each optional field: flags 0x0F move the position
    // by 8 + 4 + 4 + 100 + 4 = 120.
    at += 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
    if (!bytes.mid(at, 4).startsWith("LAME"))
        return tag;
    // Nine bytes give a name such as "LAME3.100".
    tag.encoder = QString::fromLatin1(bytes.mid(at, 9));
    tag.lowpassHz = quint8(bytes[at + 10]) * 100;
    // Only the low 11 bits of these two bytes are kept.
    tag.preset = ((quint8(bytes[at + 26]) << 8) | quint8(bytes[at + 27])) & 0x7FF;
    return tag;
}

VorbisIdentification readVorbisIdentification(const QString& path) {
    VorbisIdentification id;
    const QByteArray bytes = head(path, 4096);
    if (bytes.size() < 58 || !bytes.startsWith("OggS"))
        return id;
    // The page header is 27 bytes, and its last byte gives the number of segment-table bytes that
    // follow. With one segment, the packet starts at 28.
    const qsizetype packet = 27 + quint8(bytes[26]);
    // The packet must be an identification header: type byte 1, then "vorbis".
    if (bytes.size() < packet + 30 || bytes[packet] != 1 || bytes.mid(packet + 1, 6) != "vorbis")
        return id;
    id.found = true;
    id.channels = quint8(bytes[packet + 11]);
    id.sampleRate = littleEndian32(bytes, packet + 12);
    id.maximum = littleEndian32(bytes, packet + 16);
    id.nominal = littleEndian32(bytes, packet + 20);
    id.minimum = littleEndian32(bytes, packet + 24);
    return id;
}

QStringList filesIn(const QString& folder) {
    // Lists files only, not folders, sorted by name.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

ErrorRecorder::ErrorRecorder(AudioFile& file) {
    // The connection has no context object, so it lasts as long as file; the recorder must outlive
    // any AudioFileError that file raises after this.
    QObject::connect(&file, &AudioFile::AudioFileError, [this](int code) { codes << code; });
}

}  // namespace ConvertTest
