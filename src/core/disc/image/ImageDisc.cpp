#include "core/disc/image/ImageDisc.h"

#include "core/disc/image/DecodedAudio.h"
#include "core/disc/image/ImageFormats.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>

using namespace DiscImage;

namespace {

Layout readLayout(ImageDisc::Kind kind, const QString& path) {
    const OpenedFile image = openRegularFile(path, QFileInfo(path).fileName());
    switch (kind) {
    case ImageDisc::Kind::Cue: return readCueSheet(image);
    case ImageDisc::Kind::Toc: return readTocFile(image);
    case ImageDisc::Kind::Nrg: return readNrgImage(image);
    }
    refuse(QStringLiteral("unknown kind of image"));
}

// A drive gives only starts; a length runs to the next start. An audio
// track followed by a data track stops where the data track's area begins,
// so that reading it never reaches into data sectors.
std::vector<ImageTrack> tocOf(const Layout& layout) {
    std::vector<ImageTrack> tracks;
    for (std::size_t i = 0; i < layout.tracks.size(); ++i) {
        const LayoutTrack& t = layout.tracks[i];
        const bool nextIsAudio = i + 1 < layout.tracks.size() && layout.tracks[i + 1].audio;
        const long end = i + 1 == layout.tracks.size() ? layout.leadOut
                         : t.audio && !nextIsAudio     ? layout.areaEnd(i)
                                                       : layout.tracks[i + 1].start;
        ImageTrack track;
        track.start = t.start;
        track.length = end - t.start;
        track.pregap = t.start - t.areaStart;
        track.audio = t.audio;
        track.title = t.text.title;
        track.performer = t.text.performer;
        tracks.push_back(track);
    }
    return tracks;
}

// Converts samples read from a file in `order` to native order, in place.
void toNativeOrder(char* bytes, qint64 count, ByteOrder order) {
    const bool native = (order == ByteOrder::Little) == (Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    if (native)
        return;
    for (qint64 i = 0; i + 1 < count; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

// Raw samples of a segment, `bytes` bytes from `offset` bytes into it.
bool readRawSegment(const Layout& layout, const Segment& s, qint64 offset, qint64 bytes, char* out) {
    const int fd = layout.files.at(s.file).fd();
    char* const begin = out;
    const qint64 total = bytes;
    while (bytes > 0) {
        // Sector by sector when each sector is followed by sub-channel data.
        const qint64 inSector = offset % kSectorBytes;
        const qint64 n = s.stride == kSectorBytes ? bytes : std::min(bytes, kSectorBytes - inSector);
        const qint64 fileByte = s.fileOffset + offset / kSectorBytes * s.stride + inSector;
        if (!readAt(fd, out, n, fileByte))
            return false;
        out += n;
        offset += n;
        bytes -= n;
    }
    toNativeOrder(begin, total, s.order);
    return true;
}

}  // namespace

std::optional<ImageDisc::Kind> ImageDisc::kindOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("cue"))
        return Kind::Cue;
    if (suffix == QLatin1String("toc"))
        return Kind::Toc;
    if (suffix == QLatin1String("nrg"))
        return Kind::Nrg;
    return std::nullopt;
}

std::optional<ImageDisc> ImageDisc::open(const QString& path, QString* reason) {
    const std::optional<Kind> kind = kindOf(path);
    try {
        if (!kind)
            refuse(QStringLiteral("\"%1\" is not a disc image (.cue, .toc or .nrg)").arg(path));
        const QString absolute = QFileInfo(path).absoluteFilePath();
        auto layout = std::make_shared<const Layout>(readLayout(*kind, absolute));
        return ImageDisc(*kind, std::move(layout), absolute);
    } catch (const ImageRefusal& refusal) {
        if (reason)
            *reason = refusal.reason;
        return std::nullopt;
    }
}

ImageDisc::ImageDisc(Kind kind, std::shared_ptr<const Layout> layout, QString path)
    : m_kind(kind), m_layout(std::move(layout)), m_path(std::move(path)), m_tracks(tocOf(*m_layout)) {}

long ImageDisc::leadOut() const { return m_layout->leadOut; }

QString ImageDisc::discId() const {
    std::vector<long> starts;
    for (const ImageTrack& t : m_tracks)
        starts.push_back(t.start);
    return cddbDiscId(starts, leadOut());
}

QString ImageDisc::title() const { return m_layout->discText.title; }
QString ImageDisc::performer() const { return m_layout->discText.performer; }

QStringList ImageDisc::files() const {
    QStringList paths{m_path};
    for (const OpenedFile& f : m_layout->files)
        paths << f.path;
    paths.removeDuplicates();
    return paths;
}

DiscToc ImageDisc::toc() const {
    DiscToc toc;
    for (const ImageTrack& t : m_tracks) {
        toc.tracks.push_back({t.start, t.length, t.audio});
        toc.cdText.trackTitles << t.title;
    }
    toc.cdText.title = title();
    toc.cdText.performer = performer();
    toc.leadOut = leadOut();
    toc.discId = discId();
    toc.valid = true;
    return toc;
}

std::unique_ptr<ImageSectorReader> ImageDisc::openReader() const {
    return std::make_unique<ImageSectorReader>(m_layout);
}

ImageSectorReader::ImageSectorReader(std::shared_ptr<const Layout> layout)
    : m_layout(std::move(layout)), m_decoders(m_layout->files.size()) {}

ImageSectorReader::~ImageSectorReader() = default;

bool ImageSectorReader::readAudioSectors(long lsn, int count, int16_t* out) {
    if (!m_layout->audioReadable(lsn, count))
        return false;
    qint64 position = qint64(lsn) * kSectorBytes;
    const qint64 end = position + qint64(count) * kSectorBytes;
    auto* bytes = reinterpret_cast<char*>(out);
    for (std::size_t i = m_layout->segmentAt(position); position < end; ++i) {
        if (i >= m_layout->segments.size())
            return false;
        const Segment& s = m_layout->segments[i];
        const qint64 n = std::min(end, s.discEnd()) - position;
        if (!readSegment(s, position - s.discByte, n, bytes))
            return false;
        bytes += n;
        position += n;
    }
    return true;
}

bool ImageSectorReader::readSegment(const Segment& s, qint64 offset, qint64 bytes, char* out) {
    switch (s.kind) {
    case Segment::Kind::Silence: std::memset(out, 0, static_cast<size_t>(bytes)); return true;
    case Segment::Kind::Raw: return readRawSegment(*m_layout, s, offset, bytes, out);
    case Segment::Kind::Decoded: return readDecoded(s, offset, bytes, out);
    case Segment::Kind::Data: return false;
    }
    return false;
}

bool ImageSectorReader::readDecoded(const Segment& s, qint64 offset, qint64 bytes, char* out) {
    std::unique_ptr<DecodedAudio>& decoder = m_decoders.at(s.file);
    try {
        if (!decoder)
            decoder = std::make_unique<DecodedAudio>(m_layout->files.at(s.file));
    } catch (const ImageRefusal&) {
        return false;
    }
    auto* samples = reinterpret_cast<int16_t*>(out);
    if (!decoder->read(s.fileOffset + offset / kFrameBytes, bytes / kFrameBytes, samples))
        return false;
    if (s.swapped) {
        for (qint64 i = 0; i < bytes / 2; ++i)
            samples[i] = static_cast<int16_t>(qbswap(static_cast<quint16>(samples[i])));
    }
    return true;
}
