#include "core/convert/TrueSpeechWaveFile.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

constexpr quint16 FormatTag = 0x0022;
constexpr quint32 SampleRate = 8000;
constexpr quint16 BitsPerSample = 1;  // nominal: the format's own figure
constexpr quint16 FormatRevision = 1;
constexpr int FormatExtraBytes = 32;  // revision, samples per block, 28 reserved
constexpr int FormatChunkBytes = 18 + FormatExtraBytes;
// 1066.67 bytes a second, rounded up.
constexpr quint32 BytesPerSecond =
    (SampleRate * TrueSpeechEncoder::FrameBytes + TrueSpeechEncoder::FrameSamples - 1) /
    TrueSpeechEncoder::FrameSamples;

// Where the sizes go once they are known.
constexpr qint64 RiffSizeAt = 4;
constexpr qint64 FactCountAt = 12 + 8 + FormatChunkBytes + 8;
constexpr qint64 DataSizeAt = FactCountAt + 4 + 4;
constexpr qint64 HeaderBytes = DataSizeAt + 4;

// RIFF sizes are 32-bit.
constexpr qint64 MaxDataBytes = qint64(std::numeric_limits<quint32>::max()) - (HeaderBytes - 8);
constexpr qint64 MaxSamples = std::numeric_limits<quint32>::max();

void append16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}
void append32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The header with the sizes still zero.
QByteArray waveHeader() {
    QByteArray header;
    header.append("RIFF");
    append32(header, 0);
    header.append("WAVE");
    header.append("fmt ");
    append32(header, FormatChunkBytes);
    append16(header, FormatTag);
    append16(header, 1);  // mono
    append32(header, SampleRate);
    append32(header, BytesPerSecond);
    append16(header, TrueSpeechEncoder::FrameBytes);  // block align
    append16(header, BitsPerSample);
    append16(header, FormatExtraBytes);
    append16(header, FormatRevision);
    append16(header, TrueSpeechEncoder::FrameSamples);
    header.append(FormatExtraBytes - 4, '\0');
    header.append("fact");
    append32(header, 4);
    append32(header, 0);
    header.append("data");
    append32(header, 0);
    return header;
}

}  // namespace

TrueSpeechWaveFile::~TrueSpeechWaveFile() { abort(); }

bool TrueSpeechWaveFile::open(const QString& path, QString* error) {
    abort();
    encoder_ = TrueSpeechEncoder();
    pendingCount_ = 0;
    sampleCount_ = 0;
    dataBytes_ = 0;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("Cannot create \"%1\": %2").arg(path, file_.errorString());
        return false;
    }
    const QByteArray header = waveHeader();
    if (file_.write(header) != header.size())
        return fail(error, QStringLiteral("Cannot write"));
    return true;
}

bool TrueSpeechWaveFile::write(const int16_t* samples, qint64 count, QString* error) {
    if (!file_.isOpen()) {
        if (error)
            *error = QStringLiteral("The TrueSpeech file is not open");
        return false;
    }
    if (count < 0 || sampleCount_ + count > MaxSamples)
        return fail(error, QStringLiteral("Too many samples for a WAVE file"));
    while (count > 0) {
        const int take = int(std::min<qint64>(count, TrueSpeechEncoder::FrameSamples - pendingCount_));
        std::copy(samples, samples + take, pending_.begin() + pendingCount_);
        pendingCount_ += take;
        sampleCount_ += take;
        samples += take;
        count -= take;
        if (pendingCount_ == TrueSpeechEncoder::FrameSamples && !encodePending(error))
            return false;
    }
    return true;
}

bool TrueSpeechWaveFile::finish(QString* error) {
    if (!file_.isOpen()) {
        if (error)
            *error = QStringLiteral("The TrueSpeech file is not open");
        return false;
    }
    if (pendingCount_ > 0) {
        std::fill(pending_.begin() + pendingCount_, pending_.end(), int16_t(0));
        if (!encodePending(error))
            return false;
    }
    const auto patch = [this](qint64 at, qint64 value) {
        char bytes[4];
        qToLittleEndian(quint32(value), bytes);
        return file_.seek(at) && file_.write(bytes, 4) == 4;
    };
    if (!patch(RiffSizeAt, HeaderBytes - 8 + dataBytes_) || !patch(FactCountAt, sampleCount_) ||
        !patch(DataSizeAt, dataBytes_) || !file_.flush())
        return fail(error, QStringLiteral("Cannot write"));
    file_.close();
    if (file_.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("Cannot close"));
    return true;
}

void TrueSpeechWaveFile::abort() {
    if (!file_.isOpen())
        return;
    file_.close();
    file_.remove();
}

bool TrueSpeechWaveFile::encodePending(QString* error) {
    uint8_t block[TrueSpeechEncoder::FrameBytes];
    encoder_.encodeFrame(pending_.data(), block);
    pendingCount_ = 0;
    return writeBlocks(block, sizeof block, error);
}

bool TrueSpeechWaveFile::writeBlocks(const uint8_t* blocks, qint64 size, QString* error) {
    if (dataBytes_ + size > MaxDataBytes)
        return fail(error, QStringLiteral("Too many samples for a WAVE file"));
    if (file_.write(reinterpret_cast<const char*>(blocks), size) != size)
        return fail(error, QStringLiteral("Cannot write"));
    dataBytes_ += size;
    return true;
}

bool TrueSpeechWaveFile::fail(QString* error, const QString& what) {
    if (error) {
        const QString reason = file_.error() != QFileDevice::NoError ? file_.errorString() : QString();
        *error = reason.isEmpty() ? QStringLiteral("%1 \"%2\"").arg(what, file_.fileName())
                                  : QStringLiteral("%1 \"%2\": %3").arg(what, file_.fileName(), reason);
    }
    // Whatever is there is incomplete.
    if (file_.isOpen())
        file_.close();
    file_.remove();
    return false;
}
