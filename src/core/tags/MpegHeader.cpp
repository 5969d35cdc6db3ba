#include "core/tags/MpegHeader.h"

#include "core/files/RegularFile.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// Bit rate in kbit/s by the index in the header's third byte, for every layer.
constexpr std::array<int, 16> Mpeg1Bitrates = {24, 32, 40, 48, 56, 64, 80, 96,
                                               112, 128, 160, 192, 224, 256, 320, 320};
constexpr std::array<int, 16> Mpeg2Bitrates = {0, 8, 16, 24, 32, 40, 48, 56,
                                               64, 80, 96, 112, 128, 144, 160, 176};

// Frames at the start of a Xing file that the playing time leaves out.
constexpr std::int32_t XingFramesSetAside = 57;
constexpr int XingOffset = 36;  // after the header's first byte

// The search ends with a header starting at file byte 4092 (counting from 1),
// whose four bytes end at byte 4095.
constexpr qsizetype LastHeaderStart = 4091;

// Byte n (counted from 0) of the searched data; bytes past its end count as 0.
std::uint8_t byteAt(const QByteArray& data, qsizetype n) {
    return n < data.size() ? static_cast<std::uint8_t>(data[n]) : 0;
}

bool isFrameHeaderStart(std::uint8_t first, std::uint8_t second) {
    return first == 255 && (InRange(second, 242, 247) || InRange(second, 250, 255));
}

// Offset of the first header in the searched bytes, or -1.
qsizetype findFrameHeader(const QByteArray& start) {
    for (qsizetype i = 0; i <= LastHeaderStart; ++i)
        if (isFrameHeaderStart(byteAt(start, i), byteAt(start, i + 1)))
            return i;
    return -1;
}

QString sampleRateText(int sampleIndexBits, int versionFactor) {
    const double base = sampleIndexBits <= 3 ? 22.05 : sampleIndexBits <= 7 ? 24.0 : 16.0;
    const float rate = static_cast<float>(base * versionFactor * 1000.0);
    return QString::number(static_cast<double>(rate), 'g', 7) + QStringLiteral(" Hz");
}

QString layerText(std::uint8_t b2) {
    if (InRange(b2, 242, 243) || InRange(b2, 250, 251))
        return QStringLiteral("layer 3");
    if (InRange(b2, 244, 245) || InRange(b2, 252, 253))
        return QStringLiteral("layer 2");
    return QStringLiteral("layer 1");
}

// Copyright, original, emphasis and channel mode from the fourth byte.
void fillModeTexts(std::uint8_t b4, MpegInfo& info) {
    int m = b4 % 16;
    info.Copyright = m / 8 == 1 ? QStringLiteral(" Yes") : QStringLiteral(" No");
    if (m / 8 == 1)
        m -= 8;
    info.Original = (m / 4) % 2 == 1 ? QStringLiteral(" Yes") : QStringLiteral(" No");
    if ((m / 4) % 2 == 1)
        m -= 4;
    static const std::array<const char*, 4> emphasis = {" None", " 50/15 microsec", " invalid",
                                                        " CITT j. 17"};
    info.EmphasisMode = QString::fromLatin1(emphasis[m]);
    static const std::array<const char*, 4> channels = {" Stereo", " Joint Stereo", " 2 Channel",
                                                        " Mono"};
    info.Channels = QString::fromLatin1(channels[b4 / 64]);
}

// The three low bytes of the Xing frame count, when the Xing header sits at
// the one distance this reader looks at.
bool readXingFrameCount(const QByteArray& start, qsizetype header, std::int32_t& frames) {
    const qsizetype tagAt = header + XingOffset;
    const char xing[] = "Xing";
    for (int k = 0; k < 4; ++k)
        if (byteAt(start, tagAt + k) != static_cast<std::uint8_t>(xing[k]))
            return false;
    frames = byteAt(start, header + 45) * 65536 + byteAt(start, header + 46) * 256 +
             byteAt(start, header + 47);
    return true;
}

}  // namespace

int IsThirdSecond(std::int32_t n) {
    return n % 3 == 0 ? 1 : 0;
}

bool InRange(std::uint8_t value, std::uint8_t low, std::uint8_t high) {
    return low <= value && value <= high;
}

std::int32_t CbrSeconds(qint64 fileLength, int bitrateKbit) {
    const int bytesPerMillisecond = bitrateKbit / 8;
    if (bytesPerMillisecond <= 0)
        throw MpegInfoError("the frame header gives a bit rate of 0");
    const qint64 seconds = (fileLength / bytesPerMillisecond) / 1000;
    if (seconds > std::numeric_limits<std::int32_t>::max())
        throw MpegInfoError("the file is too large for the playing-time estimate");
    return static_cast<std::int32_t>(seconds);
}

void ReadVbrInfo(qint64 fileLength, std::int32_t frameCount, VbrInfo& info) {
    std::int32_t remaining = frameCount - XingFramesSetAside;
    std::int32_t seconds = 0;
    while (remaining > 0) {
        ++seconds;
        remaining -= 38 + IsThirdSecond(seconds);
    }
    if (seconds == 0)
        throw MpegInfoError("the Xing header counts too few frames for a playing time");
    // The bit count is a 32-bit number in this calculation.
    if (fileLength > std::numeric_limits<std::int32_t>::max() / 8)
        throw MpegInfoError("the file is too large for the average bit rate");
    const std::int32_t bits = static_cast<std::int32_t>(fileLength) * 8;
    const std::int32_t milliseconds = seconds * 1000;
    const double kbit = std::floor(static_cast<double>(bits) / milliseconds);
    info.Length = QString::number(seconds) + QStringLiteral(" seconds");
    info.Bitrate = QString::number(static_cast<qint64>(kbit)) + QStringLiteral(" Kbit (VBR)");
}

bool MpegInfoFromBytes(const QByteArray& start, qint64 fileLength, MpegInfo& info) {
    MpegInfo result;
    const qsizetype header = findFrameHeader(start);
    if (header >= 0) {
        const std::uint8_t b2 = byteAt(start, header + 1);
        const std::uint8_t b3 = byteAt(start, header + 2);
        const std::uint8_t b4 = byteAt(start, header + 3);
        const bool mpeg2 = InRange(b2, 242, 247);
        result.Crc = b2 % 2 == 0 ? QStringLiteral("Yes") : QStringLiteral("No");
        result.MpegVersion = mpeg2 ? QStringLiteral("MPEG 2.0") : QStringLiteral("MPEG 1.0");
        result.Layer = layerText(b2);
        result.SampleRate = sampleRateText(b3 % 16, mpeg2 ? 1 : 2);
        const int bitrate = (mpeg2 ? Mpeg2Bitrates : Mpeg1Bitrates)[b3 / 16];
        const std::int32_t cbrSeconds = CbrSeconds(fileLength, bitrate);
        std::int32_t xingFrames = 0;
        if (readXingFrameCount(start, header, xingFrames)) {
            VbrInfo vbr;
            ReadVbrInfo(fileLength, xingFrames, vbr);
            result.Bitrate = vbr.Bitrate;
            result.Length = vbr.Length;
        } else {
            result.Bitrate = QString::number(bitrate) + QStringLiteral("Kbit");
            result.Length = QString::number(cbrSeconds) + QStringLiteral(" seconds");
        }
        fillModeTexts(b4, result);
    }
    result.Size = QString::number(fileLength) + QStringLiteral(" bytes");
    info = result;  // untouched when the analysis fails
    return header >= 0;
}

bool ReadMpegInfo(const QString& path, MpegInfo& info) {
    qint64 fileLength = 0;
    QString error;
    const int fd = openRegularFile(path, O_RDONLY, &fileLength, &error);
    if (fd < 0)
        throw MpegInfoError(error.toStdString());
    QByteArray start(qMin<qint64>(fileLength, MpegSearchBytes), '\0');
    const ssize_t got = ::pread(fd, start.data(), size_t(start.size()), 0);
    const int readError = errno;
    ::close(fd);
    if (got != start.size())
        throw MpegInfoError(QStringLiteral("cannot read %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(got < 0 ? readError : EIO)))
                                .toStdString());
    return MpegInfoFromBytes(start, fileLength, info);
}
