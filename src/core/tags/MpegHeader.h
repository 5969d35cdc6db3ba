#pragma once
// The MPEG audio header reader: turns the first frame header found at the
// start of an MP3 file into the eleven texts the tag editor shows.
//
// The derivations are this program's own and deliberately simple: one
// bit-rate table serves all three layers, the sample rate comes from a
// factor, and the playing time is estimated from the file length (or, when
// the first frame carries a Xing header, from its frame count).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

// The eleven display texts, complete with units and leading blanks.
struct MpegInfo {
    QString Bitrate;
    QString Channels;
    QString Copyright;
    QString Crc;
    QString EmphasisMode;
    QString SampleRate;
    QString Layer;
    QString Length;
    QString MpegVersion;
    QString Original;
    QString Size;
};

// Playing time and average bit rate of a Xing (VBR) file.
struct VbrInfo {
    QString Bitrate;
    QString Length;
};

// The header could not be analysed: the file cannot be read, or its numbers
// lead nowhere (bit rate 0, too few Xing frames, a Xing file too large).
class MpegInfoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Shown when no frame header lies in the first 4096 bytes.
inline constexpr const char* NotMp3Message = "Not a MP3 file...";
inline constexpr const char* NotMp3Title = "Error...";

// How many bytes of the file's start the header search looks at.
inline constexpr int MpegSearchBytes = 4096;

// Fills `info` from the file at `path`. Returns false when no header was
// found, in which case only `Size` is filled and the caller shows
// NotMp3Message. Throws MpegInfoError on the failures described above.
[[nodiscard]] bool ReadMpegInfo(const QString& path, MpegInfo& info);

// The same from bytes already read: `start` holds (up to) the first 4096
// bytes of a file of `fileLength` bytes.
[[nodiscard]] bool MpegInfoFromBytes(const QByteArray& start, qint64 fileLength, MpegInfo& info);

// Playing time and average bit rate from a Xing frame count, for a file of
// `fileLength` bytes. Throws MpegInfoError when the count gives no whole
// second or the file is too large for the bit-rate arithmetic.
void ReadVbrInfo(qint64 fileLength, std::int32_t frameCount, VbrInfo& info);

// 1 when n is a multiple of 3, else 0: every third second counts one frame more.
int IsThirdSecond(std::int32_t n);

// True when low <= value <= high.
bool InRange(std::uint8_t value, std::uint8_t low, std::uint8_t high);

// The constant-bit-rate playing-time estimate in whole seconds.
// Throws MpegInfoError for a bit rate of 0.
std::int32_t CbrSeconds(qint64 fileLength, int bitrateKbit);
