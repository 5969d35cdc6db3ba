#include "core/disc/DiscToc.h"

#include <cdio/cdio.h>

namespace {
constexpr long kPregapFrames = 150;       // LBA = LSN + 150
constexpr long kCdExtraGap = 11400;       // lead-out + lead-in between sessions
}  // namespace

QString cddbDiscId(const std::vector<long>& trackStarts, long leadOut) {
    if (trackStarts.empty())
        return {};
    auto digitSum = [](long n) {
        long s = 0;
        for (; n > 0; n /= 10)
            s += n % 10;
        return s;
    };
    long n = 0;
    for (long start : trackStarts)
        n += digitSum((start + kPregapFrames) / 75);
    const long total = (leadOut + kPregapFrames) / 75 - (trackStarts.front() + kPregapFrames) / 75;
    const unsigned long id = (static_cast<unsigned long>(n % 0xff) << 24) |
                             (static_cast<unsigned long>(total & 0xffff) << 8) |
                             static_cast<unsigned long>(trackStarts.size() & 0xff);
    return QStringLiteral("%1").arg(id & 0xffffffffUL, 8, 16, QLatin1Char('0'));
}

QString formatCdPosition(long frames) {
    const bool negative = frames < 0;
    const unsigned long f = negative ? 0UL - static_cast<unsigned long>(frames) : static_cast<unsigned long>(frames);
    const QString text = QStringLiteral("%1:%2.%3")
                             .arg(f / (75 * 60))
                             .arg((f / 75) % 60, 2, 10, QLatin1Char('0'))
                             .arg(f % 75, 2, 10, QLatin1Char('0'));
    return negative ? QStringLiteral("-") + text : text;
}

DiscToc readDiscToc(CdIo_t* cdio, bool physical) {
    DiscToc toc;
    if (!cdio)
        return toc;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count < 1 || count > 99 || first < 1 ||
        first + count - 1 > 99)
        return toc;
    const lsn_t leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (leadOut == CDIO_INVALID_LSN)
        return toc;

    std::vector<long> starts;
    for (int i = 0; i < count; ++i) {
        const track_t t = static_cast<track_t>(first + i);
        const lsn_t start = cdio_get_track_lsn(cdio, t);
        if (start == CDIO_INVALID_LSN || start < 0 || (!starts.empty() && start <= starts.back()))
            return toc;
        const track_format_t format = cdio_get_track_format(cdio, t);
        if (format == TRACK_FORMAT_ERROR)
            return toc;
        starts.push_back(start);
        DiscToc::Track track;
        track.start = start;
        track.audio = format == TRACK_FORMAT_AUDIO;
        toc.tracks.push_back(track);
    }
    if (leadOut <= starts.back())
        return toc;

    // A CD-Extra (audio session, then a data session) has a gap between the
    // last audio track and the data track that belongs to neither.
    lsn_t lastSession = CDIO_INVALID_LSN;
    if (physical && cdio_get_last_session(cdio, &lastSession) != DRIVER_OP_SUCCESS)
        lastSession = CDIO_INVALID_LSN;

    for (size_t i = 0; i < toc.tracks.size(); ++i) {
        const long end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].start : leadOut;
        long length = end - toc.tracks[i].start;
        if (physical && lastSession > 0 && i + 1 < toc.tracks.size() && toc.tracks[i].audio &&
            !toc.tracks[i + 1].audio && toc.tracks[i + 1].start == lastSession && length > kCdExtraGap)
            length -= kCdExtraGap;
        toc.tracks[i].length = length;
    }
    toc.leadOut = leadOut;
    toc.discId = cddbDiscId(starts, leadOut);
    toc.valid = true;
    return toc;
}
