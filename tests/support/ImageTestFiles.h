#pragma once
// Helpers for the disc image tests: a scratch folder, generated PCM, audio
// files made by sox and flac, reading through an ImageDisc, and the CDDB disc
// id computed here from track offsets.
#include "core/disc/image/ImageDisc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>
#include <vector>

namespace ImageTest {

using Pcm = std::vector<int16_t>;  // interleaved stereo

constexpr long kFramesPerSector = 588;
constexpr long kSectorBytes = 2352;

class Scratch {
public:
    QString path(const QString& name) const;
    QString write(const QString& name, const QByteArray& bytes) const;  // the file's path
    QString makeFolder(const QString& name) const;
    bool ok() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// Deterministic noise: `frames` stereo frames.
Pcm noise(long frames, int seed);
Pcm concat(const std::vector<Pcm>& parts);
Pcm silence(long frames);
// The PCM padded with silence to whole sectors.
Pcm padded(Pcm pcm);
Pcm slice(const Pcm& pcm, long firstFrame, long frames);
QByteArray littleEndian(const Pcm& pcm);
QByteArray bigEndian(const Pcm& pcm);

// Audio files made from PCM by outside tools (false with *error on failure).
bool writeWithSox(const Pcm& pcm, const QString& out, const QStringList& outputOptions, QString* error);
bool writeFlac(const Pcm& pcm, const QString& out, QString* error);

struct Opened {
    std::optional<ImageDisc> disc;
    QString reason;
};
Opened open(const QString& path);

// Sectors through a fresh reader; empty when the read fails.
Pcm readSectors(const ImageDisc& disc, long lsn, long count);
// Track `number` (1-based) from its start over its length.
Pcm readTrack(const ImageDisc& disc, int number);
// The tracks' starts (index 01).
std::vector<long> startsOf(const ImageDisc& disc);

// "same" or where two PCM streams first differ, for failure messages.
std::string compare(const Pcm& got, const Pcm& expected);

// The CDDB disc id of track starts and a lead-out (LSNs).
QString discIdFromOffsets(const std::vector<long>& starts, long leadOut);

// "mm:ss:ff" of a sector count.
QString msf(long sectors);

// An album as users keep one, with CD-Text: three tracks of noise in whole
// sectors (so a rip gives each track's PCM back exactly), the disc's
// PERFORMER and TITLE, titles for tracks 1 and 2 and none for track 3;
// written in one of the layouts rippers leave behind.
struct UserAlbum {
    enum class Layout {
        OtherBinName,    // album.cue naming CDImage.bin (BINARY)
        UpperCaseSheet,  // disc.CUE beside disc.bin (BINARY)
        Wave,            // album.cue naming album.wav (WAVE), made by sox
        Flac,            // album.cue naming album.flac (FLAC), made by flac
    };
    static constexpr long kSectors[3] = {75, 40, 60};
    static QString performer() { return QStringLiteral("The Testers"); }
    static QString title() { return QStringLiteral("Sheet Music"); }
    // "Ouverture", "Café Noir", "" (track 3 has no CD-Text title).
    static QStringList trackTitles();
    static const char* name(Layout layout);

    // Track `number` (1-based).
    static Pcm track(int number);
    // Writes the sheet and its audio file into `folder`; the sheet's path,
    // "" (with *error) when a tool failed.
    static QString write(const QString& folder, Layout layout, QString* error);
};

}  // namespace ImageTest
