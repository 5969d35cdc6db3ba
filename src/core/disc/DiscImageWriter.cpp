#include "core/disc/DiscImageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

long secondsToSectors(double seconds) {
    const long s = std::lround(seconds * DiscImageWriter::kSectorsPerSecond);
    return std::max(1L, s);
}

int16_t clampSample(double v) {
    const long s = std::lround(v);
    return static_cast<int16_t>(std::clamp(s, -32768L, 32767L));
}

// Deterministic noise: xorshift32 seeded by the track number, advanced once
// per sample, so the sequence depends only on the track and the sample index.
struct Noise {
    uint32_t state;
    explicit Noise(int track) : state(0x9E3779B9u ^ (static_cast<uint32_t>(track) * 2654435761u)) {
        if (state == 0)
            state = 1;
    }
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// Fills `frames` stereo frames of audio track `index`, starting at frame
// `first` of the track. Noise is generated sequentially, so `noise` must have
// been advanced to `first` by earlier calls.
void generateAudio(const DiscImageWriter::Track& t, long first, long frames, Noise& noise, int16_t* out) {
    switch (t.kind) {
    case DiscImageWriter::Kind::Tone: {
        const double scale = t.amplitude * 32767.0;
        const double w = 2.0 * kPi * t.frequency / kRate;
        for (long i = 0; i < frames; ++i) {
            const double n = static_cast<double>(first + i);
            // Left a sine, right the same tone a quarter period ahead, so a
            // swapped or shifted channel shows.
            out[2 * i] = clampSample(scale * std::sin(w * n));
            out[2 * i + 1] = clampSample(scale * std::cos(w * n));
        }
        break;
    }
    case DiscImageWriter::Kind::Noise: {
        const double scale = t.amplitude;
        for (long i = 0; i < 2 * frames; ++i) {
            const auto v = static_cast<int16_t>(noise.next() >> 16);
            out[i] = clampSample(v * scale);
        }
        break;
    }
    default:
        std::memset(out, 0, static_cast<size_t>(frames) * 4);
        break;
    }
}

uint8_t toBcd(int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }

// One data sector. 2352: sync, header (BCD MSF, mode 1), 2048 bytes of user
// data, zeroed EDC/ECC; 2048: the user data only.
void dataSector(long lsn, bool mode2048, char* out) {
    char* user = out;
    if (!mode2048) {
        std::memset(out, 0, DiscImageWriter::kSectorBytes);
        out[0] = 0;
        std::memset(out + 1, 0xFF, 10);
        out[11] = 0;
        const long lba = lsn + 150;
        out[12] = static_cast<char>(toBcd(static_cast<int>(lba / (60 * 75))));
        out[13] = static_cast<char>(toBcd(static_cast<int>((lba / 75) % 60)));
        out[14] = static_cast<char>(toBcd(static_cast<int>(lba % 75)));
        out[15] = 1;
        user = out + 16;
    }
    for (int i = 0; i < 2048; ++i)
        user[i] = static_cast<char>((lsn * 7 + i) & 0xFF);
}

QString msf(long sectors) {
    return QStringLiteral("%1:%2:%3")
        .arg(sectors / (60 * 75), 2, 10, QLatin1Char('0'))
        .arg((sectors / 75) % 60, 2, 10, QLatin1Char('0'))
        .arg(sectors % 75, 2, 10, QLatin1Char('0'));
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

}  // namespace

void DiscImageWriter::addTone(double frequency, double seconds, double amplitude) {
    Track t;
    t.kind = Kind::Tone;
    t.sectors = secondsToSectors(seconds);
    t.frequency = frequency;
    t.amplitude = amplitude;
    tracks_.push_back(t);
}

void DiscImageWriter::addSilence(double seconds) {
    Track t;
    t.kind = Kind::Silence;
    t.sectors = secondsToSectors(seconds);
    tracks_.push_back(t);
}

void DiscImageWriter::addNoise(double seconds, double amplitude) {
    Track t;
    t.kind = Kind::Noise;
    t.sectors = secondsToSectors(seconds);
    t.amplitude = amplitude;
    tracks_.push_back(t);
}

void DiscImageWriter::addData(double seconds, bool mode2048) {
    Track t;
    t.kind = mode2048 ? Kind::Data2048 : Kind::Data2352;
    t.sectors = secondsToSectors(seconds);
    tracks_.push_back(t);
}

bool DiscImageWriter::addFromDescription(const QString& item, QString* error) {
    const QStringList parts = item.split(QLatin1Char(':'));
    const QString kind = parts.value(0).toLower();
    auto number = [&](int i, double* out) {
        bool ok = false;
        *out = parts.value(i).toDouble(&ok);
        return ok && std::isfinite(*out) && *out > 0 && *out < 100000;
    };
    double a = 0, b = 0;
    if (kind == QLatin1String("tone") && parts.size() == 3 && number(1, &a) && number(2, &b) && a < kRate / 2) {
        addTone(a, b);
        return true;
    }
    if (parts.size() == 2 && number(1, &a)) {
        if (kind == QLatin1String("silence")) {
            addSilence(a);
            return true;
        }
        if (kind == QLatin1String("noise")) {
            addNoise(a);
            return true;
        }
        if (kind == QLatin1String("data")) {
            addData(a, false);
            return true;
        }
        if (kind == QLatin1String("data2048")) {
            addData(a, true);
            return true;
        }
    }
    return fail(error, QStringLiteral("bad track description \"%1\" (expected tone:HZ:SECONDS, silence:SECONDS, "
                                      "noise:SECONDS, data:SECONDS or data2048:SECONDS)")
                           .arg(item));
}

std::vector<int16_t> DiscImageWriter::trackPcm(int index) const {
    if (index < 1 || index > static_cast<int>(tracks_.size()))
        return {};
    const Track& t = tracks_[index - 1];
    if (!t.isAudio())
        return {};
    const long frames = t.sectors * kFramesPerSector;
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    Noise noise(index);
    generateAudio(t, 0, frames, noise, pcm.data());
    return pcm;
}

long DiscImageWriter::trackStart(int index) const {
    long start = 0;
    for (int i = 1; i < index && i <= static_cast<int>(tracks_.size()); ++i)
        start += tracks_[i - 1].sectors;
    return start;
}

long DiscImageWriter::leadOut() const { return trackStart(static_cast<int>(tracks_.size()) + 1); }

QStringList DiscImageWriter::files(const QString& cuePath) const {
    const QFileInfo cue(cuePath);
    return {cuePath, cue.dir().filePath(cue.completeBaseName() + QStringLiteral(".bin"))};
}

bool DiscImageWriter::write(const QString& cuePath, QString* error) const {
    if (tracks_.empty())
        return fail(error, QStringLiteral("no tracks to write"));
    if (tracks_.size() > 99)
        return fail(error, QStringLiteral("a disc holds at most 99 tracks"));

    const QString binPath = files(cuePath).value(1);
    QFile bin(binPath);
    if (!bin.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, QStringLiteral("cannot write \"%1\": %2").arg(binPath, bin.errorString()));

    QString cue = QStringLiteral("FILE \"%1\" BINARY\n").arg(QFileInfo(binPath).fileName());
    std::vector<char> buffer;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const Track& t = tracks_[i];
        const int number = static_cast<int>(i) + 1;
        const long start = trackStart(number);
        const QString mode = t.isAudio()                  ? QStringLiteral("AUDIO")
                             : t.kind == Kind::Data2048 ? QStringLiteral("MODE1/2048")
                                                          : QStringLiteral("MODE1/2352");
        cue += QStringLiteral("  TRACK %1 %2\n    INDEX 01 %3\n")
                   .arg(number, 2, 10, QLatin1Char('0'))
                   .arg(mode, msf(start));

        // The track's sectors, in blocks of 75.
        Noise noise(number);
        const int sectorBytes = t.kind == Kind::Data2048 ? 2048 : kSectorBytes;
        for (long s = 0; s < t.sectors; s += 75) {
            const long n = std::min(75L, t.sectors - s);
            buffer.resize(static_cast<size_t>(n) * sectorBytes);
            if (t.isAudio()) {
                auto* pcm = reinterpret_cast<int16_t*>(buffer.data());
                generateAudio(t, s * kFramesPerSector, n * kFramesPerSector, noise, pcm);
                if (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
                    for (size_t k = 0; k < buffer.size() / 2; ++k)
                        pcm[k] = qToLittleEndian(pcm[k]);
                }
            } else {
                for (long k = 0; k < n; ++k)
                    dataSector(start + s + k, t.kind == Kind::Data2048, buffer.data() + k * sectorBytes);
            }
            if (bin.write(buffer.data(), static_cast<qint64>(buffer.size())) != static_cast<qint64>(buffer.size()))
                return fail(error, QStringLiteral("cannot write \"%1\": %2").arg(binPath, bin.errorString()));
        }
    }
    if (!bin.flush())
        return fail(error, QStringLiteral("cannot write \"%1\": %2").arg(binPath, bin.errorString()));
    bin.close();

    QSaveFile cueFile(cuePath);
    if (!cueFile.open(QIODevice::WriteOnly) || cueFile.write(cue.toUtf8()) < 0 || !cueFile.commit())
        return fail(error, QStringLiteral("cannot write \"%1\": %2").arg(cuePath, cueFile.errorString()));
    return true;
}
