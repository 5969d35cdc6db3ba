#include "support/ImageTestFiles.h"

#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <functional>

namespace ImageTest {

QString Scratch::path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

QString Scratch::write(const QString& name, const QByteArray& bytes) const {
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return file;
}

QString Scratch::makeFolder(const QString& name) const {
    QDir().mkpath(path(name));
    return path(name);
}

Pcm noise(long frames, int seed) {
    Pcm pcm(static_cast<size_t>(frames) * 2);
    quint32 state = 2463534242u + static_cast<quint32>(seed) * 2654435761u;
    for (auto& sample : pcm) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        sample = static_cast<int16_t>(state >> 16);
    }
    return pcm;
}

Pcm concat(const std::vector<Pcm>& parts) {
    Pcm all;
    for (const Pcm& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Pcm silence(long frames) { return Pcm(static_cast<size_t>(frames) * 2, 0); }

Pcm padded(Pcm pcm) {
    const size_t sector = kFramesPerSector * 2;
    pcm.resize((pcm.size() + sector - 1) / sector * sector, 0);
    return pcm;
}

Pcm slice(const Pcm& pcm, long firstFrame, long frames) {
    return Pcm(pcm.begin() + firstFrame * 2, pcm.begin() + (firstFrame + frames) * 2);
}

QByteArray littleEndian(const Pcm& pcm) {
    QByteArray bytes(static_cast<qsizetype>(pcm.size() * 2), Qt::Uninitialized);
    for (size_t i = 0; i < pcm.size(); ++i)
        qToLittleEndian<int16_t>(pcm[i], bytes.data() + 2 * i);
    return bytes;
}

QByteArray bigEndian(const Pcm& pcm) {
    QByteArray bytes(static_cast<qsizetype>(pcm.size() * 2), Qt::Uninitialized);
    for (size_t i = 0; i < pcm.size(); ++i)
        qToBigEndian<int16_t>(pcm[i], bytes.data() + 2 * i);
    return bytes;
}

namespace {

bool runTool(const QString& tool, const QStringList& args, QString* error) {
    const TestSupport::ToolRun run = TestSupport::runTool(tool, args);
    if (run.exitCode != 0 && error)
        *error = QStringLiteral("%1 failed: %2").arg(tool, run.err);
    return run.exitCode == 0;
}

}  // namespace

namespace {

// Writes the PCM as raw little-endian samples beside `out`, runs `tool` with
// the arguments `argumentsFor(raw file)` to make `out`, and removes the raw file.
bool encodeRaw(const Pcm& pcm, const QString& out, const QString& tool,
               const std::function<QStringList(const QString&)>& argumentsFor, QString* error) {
    const QString raw = out + QStringLiteral(".raw");
    QFile f(raw);
    if (!f.open(QIODevice::WriteOnly) || f.write(littleEndian(pcm)) < 0)
        return false;
    f.close();
    const bool ok = runTool(tool, argumentsFor(raw), error);
    QFile::remove(raw);
    return ok;
}

}  // namespace

bool writeWithSox(const Pcm& pcm, const QString& out, const QStringList& outputOptions, QString* error) {
    const auto arguments = [&](const QString& raw) {
        return QStringList{"-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", "-L", raw} +
               outputOptions + QStringList{out};
    };
    return encodeRaw(pcm, out, QStringLiteral("sox"), arguments, error);
}

bool writeFlac(const Pcm& pcm, const QString& out, QString* error) {
    const auto arguments = [&](const QString& raw) {
        return QStringList{"--silent", "--force", "--force-raw-format", "--endian=little", "--sign=signed",
                           "--channels=2", "--bps=16", "--sample-rate=44100", "-o", out, raw};
    };
    return encodeRaw(pcm, out, QStringLiteral("flac"), arguments, error);
}

Opened open(const QString& path) {
    Opened opened;
    opened.disc = ImageDisc::open(path, &opened.reason);
    return opened;
}

Pcm readSectors(const ImageDisc& disc, long lsn, long count) {
    Pcm pcm(static_cast<size_t>(count) * kFramesPerSector * 2);
    if (!disc.openReader()->readAudioSectors(lsn, static_cast<int>(count), pcm.data()))
        return {};
    return pcm;
}

Pcm readTrack(const ImageDisc& disc, int number) {
    const ImageTrack& t = disc.tracks().at(static_cast<size_t>(number - 1));
    return readSectors(disc, t.start, t.length);
}

std::vector<long> startsOf(const ImageDisc& disc) {
    std::vector<long> starts;
    for (const ImageTrack& t : disc.tracks())
        starts.push_back(t.start);
    return starts;
}

std::string compare(const Pcm& got, const Pcm& expected) {
    if (got == expected)
        return "same";
    if (got.size() != expected.size())
        return "sizes differ: " + std::to_string(got.size()) + " samples, expected " + std::to_string(expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i])
            return "first difference at sample " + std::to_string(i) + " (frame " + std::to_string(i / 2) + ")";
    }
    return "same";
}

QString discIdFromOffsets(const std::vector<long>& starts, long leadOut) {
    // The freedb rule: the digit sums of each track's start in seconds
    // (with the 2-second lead-in), the playing time, the track count.
    long checksum = 0;
    for (long start : starts) {
        for (long seconds = (start + 150) / 75; seconds > 0; seconds /= 10)
            checksum += seconds % 10;
    }
    const long seconds = (leadOut + 150) / 75 - (starts.front() + 150) / 75;
    const quint32 id = (quint32(checksum % 255) << 24) | (quint32(seconds) << 8) | quint32(starts.size());
    return QString::number(id, 16).rightJustified(8, QLatin1Char('0'));
}

QString msf(long sectors) {
    return QStringLiteral("%1:%2:%3")
        .arg(sectors / 4500, 2, 10, QLatin1Char('0'))
        .arg(sectors / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(sectors % 75, 2, 10, QLatin1Char('0'));
}

QStringList UserAlbum::trackTitles() {
    return {QStringLiteral("Ouverture"), QStringLiteral("Caf\u00e9 Noir"), QString()};
}

const char* UserAlbum::name(Layout layout) {
    switch (layout) {
    case Layout::OtherBinName: return "album.cue naming CDImage.bin";
    case Layout::UpperCaseSheet: return "disc.CUE beside disc.bin";
    case Layout::Wave: return "CUE+WAVE";
    case Layout::Flac: return "CUE+FLAC";
    }
    return "";
}

Pcm UserAlbum::track(int number) { return noise(kSectors[number - 1] * kFramesPerSector, 40 + number); }

QString UserAlbum::write(const QString& folder, Layout layout, QString* error) {
    const Pcm all = concat({track(1), track(2), track(3)});
    QString sheet = QStringLiteral("album.cue"), fileLine;
    bool written = true;
    QDir().mkpath(folder);
    const QDir dir(folder);
    auto writeBin = [&](const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(littleEndian(all)) == qint64(all.size() * 2);
    };
    switch (layout) {
    case Layout::OtherBinName:
        written = writeBin(QStringLiteral("CDImage.bin"));
        fileLine = QStringLiteral("FILE \"CDImage.bin\" BINARY");
        break;
    case Layout::UpperCaseSheet:
        sheet = QStringLiteral("disc.CUE");
        written = writeBin(QStringLiteral("disc.bin"));
        fileLine = QStringLiteral("FILE \"disc.bin\" BINARY");
        break;
    case Layout::Wave:
        written = writeWithSox(all, dir.filePath(QStringLiteral("album.wav")), {}, error);
        fileLine = QStringLiteral("FILE \"album.wav\" WAVE");
        break;
    case Layout::Flac:
        written = writeFlac(all, dir.filePath(QStringLiteral("album.flac")), error);
        fileLine = QStringLiteral("FILE \"album.flac\" FLAC");
        break;
    }
    if (!written) {
        if (error && error->isEmpty())
            *error = QStringLiteral("cannot write the album's audio file in %1").arg(folder);
        return {};
    }
    QString text = QStringLiteral("REM DATE 2024\nPERFORMER \"%1\"\nTITLE \"%2\"\n%3\n").arg(performer(), title(), fileLine);
    long start = 0;
    for (int number = 1; number <= 3; ++number) {
        text += QStringLiteral("  TRACK %1 AUDIO\n").arg(number, 2, 10, QLatin1Char('0'));
        if (!trackTitles()[number - 1].isEmpty())
            text += QStringLiteral("    TITLE \"%1\"\n").arg(trackTitles()[number - 1]);
        text += QStringLiteral("    INDEX 01 %1\n").arg(msf(start));
        start += kSectors[number - 1];
    }
    QFile f(dir.filePath(sheet));
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(f.fileName());
        return {};
    }
    return f.fileName();
}

}  // namespace ImageTest
