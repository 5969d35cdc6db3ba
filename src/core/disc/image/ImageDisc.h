#pragma once
// Disc images read as discs: a CUE sheet (through libcue) with the files it
// names, a cdrdao TOC file with its files, or a Nero image. Opening gives the
// layout a drive would report for the disc (track starts and lengths, audio
// or data, index 00 gaps, lead-out, the CDDB disc id) and its CD-Text, or the
// reason why the image cannot be read. Audio sectors come from an
// ImageSectorReader: one per thread, all sharing the opened files.
//
// The files an image names must be regular files in its own folder or
// below; an image never makes the program read anything else, and opening
// one leaves nothing behind.
#include "core/disc/DiscToc.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace DiscImage {
struct Layout;
struct Segment;
class DecodedAudio;
}  // namespace DiscImage

// One track as a drive's table of contents gives it. Positions are LSNs:
// CD sectors (75 a second) from the start of the program area.
struct ImageTrack {
    long start = 0;   // index 01
    long length = 0;  // to the next track's start; an audio track before a data
                      // track ends where the data track's own sectors begin
    long pregap = 0;  // sectors of index 00 (gap or silence) just before start
    bool audio = true;
    QString title;  // CD-Text, "" when the image has none
    QString performer;
};

class ImageSectorReader;

class ImageDisc {
public:
    enum class Kind { Cue, Toc, Nrg };

    // The kind of image a path names, by its extension (any case).
    static std::optional<Kind> kindOf(const QString& path);

    // Opens any disc image. Without a disc, *reason says why (in English,
    // naming the file or line at fault).
    static std::optional<ImageDisc> open(const QString& path, QString* reason = nullptr);

    Kind kind() const { return m_kind; }
    const std::vector<ImageTrack>& tracks() const { return m_tracks; }
    long leadOut() const;
    QString discId() const;  // the CDDB disc id, 8 lower-case hex digits
    QString title() const;   // the disc's CD-Text
    QString performer() const;
    // The image and every file it reads from, for noticing changes.
    QStringList files() const;
    // The table of contents in the engine's terms, with the CD-Text.
    DiscToc toc() const;

    // A reader of its own for one thread; it may outlive this object.
    std::unique_ptr<ImageSectorReader> openReader() const;

private:
    ImageDisc(Kind kind, std::shared_ptr<const DiscImage::Layout> layout, QString path);

    Kind m_kind;
    std::shared_ptr<const DiscImage::Layout> m_layout;
    QString m_path;
    std::vector<ImageTrack> m_tracks;
};

class ImageSectorReader {
public:
    static constexpr int kSectorBytes = 2352;
    static constexpr int kSamplesPerSector = kSectorBytes / 2;

    explicit ImageSectorReader(std::shared_ptr<const DiscImage::Layout> layout);
    ~ImageSectorReader();
    ImageSectorReader(const ImageSectorReader&) = delete;
    ImageSectorReader& operator=(const ImageSectorReader&) = delete;

    // Reads `count` CD-DA sectors from `lsn` into out (count * 1176 samples,
    // interleaved stereo in native byte order). False, with out undefined,
    // when a sector lies outside the audio tracks' areas (data tracks,
    // beyond the lead-out) or a file cannot be read.
    bool readAudioSectors(long lsn, int count, int16_t* out);

private:
    // `bytes` bytes of a segment from `offset` bytes into it.
    bool readSegment(const DiscImage::Segment& segment, qint64 offset, qint64 bytes, char* out);
    bool readDecoded(const DiscImage::Segment& segment, qint64 offset, qint64 bytes, char* out);

    std::shared_ptr<const DiscImage::Layout> m_layout;
    std::vector<std::unique_ptr<DiscImage::DecodedAudio>> m_decoders;  // by file, opened on first use
};
