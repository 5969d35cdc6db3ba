#include "core/disc/image/ImageLayout.h"

#include <algorithm>

namespace DiscImage {

namespace {

// Bytes of a count of frames, refused before the multiplication could overflow.
qint64 frameBytes(qint64 frames) {
    if (frames < 0 || frames > kMaxDiscSectors * kFramesPerSector)
        refuse(QStringLiteral("the disc would be longer than 99:59:74"));
    return frames * kFrameBytes;
}

}  // namespace

std::size_t Layout::segmentAt(qint64 discByte) const {
    const auto it = std::upper_bound(segments.begin(), segments.end(), discByte,
                                     [](qint64 byte, const Segment& s) { return byte < s.discEnd(); });
    return static_cast<std::size_t>(it - segments.begin());
}

long Layout::areaEnd(std::size_t i) const { return i + 1 < tracks.size() ? tracks[i + 1].areaStart : leadOut; }

bool Layout::audioReadable(long lsn, long count) const {
    if (lsn < 0 || count < 0 || lsn > leadOut - count)
        return false;
    long sector = lsn;
    const long end = lsn + count;
    for (std::size_t i = 0; i < tracks.size() && sector < end; ++i) {
        if (sector < tracks[i].areaStart)
            return false;
        if (sector < areaEnd(i)) {
            if (!tracks[i].audio)
                return false;
            sector = areaEnd(i);
        }
    }
    return sector >= end;
}

int LayoutBuilder::addFile(OpenedFile file) {
    auto& files = m_layout.files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].path == file.path)
            return static_cast<int>(i);
    }
    if (files.size() >= 2 * kMaxTracks)
        refuse(QStringLiteral("the image names more than %1 files").arg(2 * kMaxTracks));
    files.push_back(std::move(file));
    return static_cast<int>(files.size() - 1);
}

void LayoutBuilder::beginTrack(bool audio) {
    if (m_layout.tracks.size() >= static_cast<std::size_t>(kMaxTracks))
        refuse(QStringLiteral("a disc holds at most %1 tracks").arg(kMaxTracks));
    if (!m_startMarked)
        refuse(QStringLiteral("track %1 has no start (INDEX 01)").arg(m_layout.tracks.size()));
    requireSectorBoundary("a track");
    LayoutTrack track;
    track.areaStart = sector();
    track.start = sector();
    track.audio = audio;
    m_layout.tracks.push_back(track);
    m_startMarked = false;
}

void LayoutBuilder::markTrackStart(long at) {
    if (m_layout.tracks.empty())
        refuse(QStringLiteral("a track start comes before any track"));
    if (at == sector())
        requireSectorBoundary("a track start");
    if (at < m_layout.tracks.back().areaStart || at > sector())
        refuse(QStringLiteral("the start of track %1 lies outside the track").arg(m_layout.tracks.size()));
    m_layout.tracks.back().start = at;
    m_startMarked = true;
}

void LayoutBuilder::setTrackText(TrackText text) {
    if (!m_layout.tracks.empty())
        m_layout.tracks.back().text = std::move(text);
}

void LayoutBuilder::appendSilence(qint64 frames) {
    Segment s;
    s.kind = Segment::Kind::Silence;
    s.bytes = frameBytes(frames);
    append(s);
}

void LayoutBuilder::appendRaw(int file, qint64 fileOffset, qint64 frames, ByteOrder order, qint64 stride) {
    const OpenedFile& f = m_layout.files.at(file);
    const qint64 bytes = frameBytes(frames);
    if (stride != kSectorBytes && (bytes % kSectorBytes != 0 || m_position % kSectorBytes != 0))
        refuse(QStringLiteral("\"%1\" holds sub-channel data but its audio does not fill whole sectors").arg(f.name));
    const qint64 fileBytes = bytes / kSectorBytes * stride + bytes % kSectorBytes;
    if (fileOffset < 0 || fileOffset > f.size || fileBytes > f.size - fileOffset)
        refuse(QStringLiteral("\"%1\" is shorter than the image says").arg(f.name));
    Segment s;
    s.kind = Segment::Kind::Raw;
    s.bytes = bytes;
    s.file = file;
    s.fileOffset = fileOffset;
    s.stride = stride;
    s.order = order;
    append(s);
}

void LayoutBuilder::appendDecoded(int file, qint64 firstFrame, qint64 frames, bool swapped) {
    const OpenedFile& f = m_layout.files.at(file);
    const qint64 bytes = frameBytes(frames);
    if (firstFrame < 0 || firstFrame > f.frames || frames > f.frames - firstFrame)
        refuse(QStringLiteral("\"%1\" is shorter than the image says").arg(f.name));
    Segment s;
    s.kind = Segment::Kind::Decoded;
    s.bytes = bytes;
    s.file = file;
    s.fileOffset = firstFrame;
    s.swapped = swapped;
    append(s);
}

void LayoutBuilder::appendData(qint64 sectors) {
    requireSectorBoundary("data");
    Segment s;
    s.kind = Segment::Kind::Data;
    s.bytes = frameBytes(sectors > kMaxDiscSectors ? -1 : sectors * kFramesPerSector);
    append(s);
}

void LayoutBuilder::padToSector() {
    const qint64 partial = m_position % kSectorBytes;
    if (partial != 0)
        appendSilence((kSectorBytes - partial) / kFrameBytes);
}

void LayoutBuilder::append(Segment segment) {
    if (segment.bytes < 0 || segment.bytes > kMaxDiscSectors * kSectorBytes - m_position)
        refuse(QStringLiteral("the disc would be longer than 99:59:74"));
    if (segment.bytes == 0)
        return;
    segment.discByte = m_position;
    m_position += segment.bytes;
    auto& segments = m_layout.segments;
    if (!segments.empty() && segment.kind == Segment::Kind::Silence &&
        segments.back().kind == Segment::Kind::Silence) {
        segments.back().bytes += segment.bytes;
        return;
    }
    segments.push_back(segment);
}

void LayoutBuilder::requireSectorBoundary(const char* what) const {
    if (m_position % kSectorBytes != 0)
        refuse(QStringLiteral("%1 does not begin on a sector boundary").arg(QLatin1String(what)));
}

Layout LayoutBuilder::finish() {
    if (m_layout.tracks.empty())
        refuse(QStringLiteral("the image holds no track"));
    if (!m_startMarked)
        refuse(QStringLiteral("track %1 has no start (INDEX 01)").arg(m_layout.tracks.size()));
    requireSectorBoundary("the lead-out");
    m_layout.leadOut = sector();
    for (std::size_t i = 0; i < m_layout.tracks.size(); ++i) {
        if (m_layout.tracks[i].start >= m_layout.areaEnd(i))
            refuse(QStringLiteral("track %1 is empty").arg(i + 1));
    }
    return std::move(m_layout);
}

}  // namespace DiscImage
