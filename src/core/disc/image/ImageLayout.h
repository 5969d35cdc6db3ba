#pragma once
// The inside of a disc image once read: where each stretch of the disc's
// program area comes from (silence, a raw PCM file, a decoded audio file or
// data sectors), the tracks on it and their CD-Text. The readers of the three
// image kinds build it with a LayoutBuilder, in disc order; once built it
// never changes and may be shared between threads.
#include "core/disc/image/ImageFiles.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace DiscImage {

inline constexpr qint64 kSectorBytes = 2352;  // one CD-DA sector: 588 stereo 16-bit frames
inline constexpr qint64 kFrameBytes = 4;      // one stereo 16-bit sample frame
inline constexpr qint64 kFramesPerSector = kSectorBytes / kFrameBytes;
inline constexpr int kMaxTracks = 99;
// The last address an MSF time can name is 99:59:74; no disc is longer.
inline constexpr qint64 kMaxDiscSectors = 100LL * 60 * 75;

enum class ByteOrder { Little, Big };

// One stretch of the program area, in bytes of the CD-DA stream (sector n
// begins at byte n * 2352). Audio stretches start and end on sample frames,
// data stretches on sectors.
struct Segment {
    enum class Kind { Silence, Raw, Decoded, Data };
    Kind kind = Kind::Silence;
    qint64 discByte = 0;
    qint64 bytes = 0;
    int file = -1;               // Raw, Decoded: index into Layout::files
    qint64 fileOffset = 0;       // Raw: byte of the first sample; Decoded: first frame
    qint64 stride = kSectorBytes;  // Raw: file bytes per sector (2448 with sub-channel data)
    ByteOrder order = ByteOrder::Little;  // Raw: how the file stores samples
    bool swapped = false;        // Decoded: the samples are to be byte-swapped
    qint64 discEnd() const { return discByte + bytes; }
};

struct TrackText {
    QString title;
    QString performer;
};

struct LayoutTrack {
    long areaStart = 0;  // first sector that belongs to the track (its index 00, if any)
    long start = 0;      // index 01
    bool audio = true;
    TrackText text;
};

struct Layout {
    std::vector<OpenedFile> files;
    std::vector<Segment> segments;  // in disc order, without holes
    std::vector<LayoutTrack> tracks;
    long leadOut = 0;
    TrackText discText;

    // The segment holding the byte at discByte (segments.size() when none).
    std::size_t segmentAt(qint64 discByte) const;
    // The first sector after the area of track index i (0-based).
    long areaEnd(std::size_t i) const;
    // True when every sector of [lsn, lsn + count) lies in the area of an audio track.
    bool audioReadable(long lsn, long count) const;
};

// Appends the stretches of a disc in order and checks the result. Every
// method throws ImageRefusal when the disc would become impossible.
class LayoutBuilder {
public:
    int addFile(OpenedFile file);  // the same path twice gives the same index
    const OpenedFile& file(int index) const { return m_layout.files.at(index); }

    void beginTrack(bool audio);  // the track's area begins here (on a sector)
    void markTrackStart() { markTrackStart(sector()); }  // index 01 is here (on a sector)
    void markTrackStart(long sector);  // index 01 is at `sector`, in the current track's area so far
    void setTrackText(TrackText text);
    void setDiscText(TrackText text) { m_layout.discText = std::move(text); }
    int trackCount() const { return static_cast<int>(m_layout.tracks.size()); }

    void appendSilence(qint64 frames);
    void appendRaw(int file, qint64 fileOffset, qint64 frames, ByteOrder order, qint64 stride = kSectorBytes);
    void appendDecoded(int file, qint64 firstFrame, qint64 frames, bool swapped);
    void appendData(qint64 sectors);
    void padToSector();  // silence up to the next sector boundary

    qint64 discByte() const { return m_position; }
    long sector() const { return static_cast<long>(m_position / kSectorBytes); }

    // Ends the disc: lead-out here. Checks that there is a track, that every
    // track has its index 01 and at least one sector after it.
    Layout finish();

private:
    void append(Segment segment);
    void requireSectorBoundary(const char* what) const;

    Layout m_layout;
    qint64 m_position = 0;
    bool m_startMarked = true;
};

}  // namespace DiscImage
