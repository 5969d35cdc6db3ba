// Bytes as a CDDB server's answer: its framing, then everything the program
// makes of an answer (matches, genres, sites, a record), the record's import
// into the track titles, and the record written back for a submission.
#include "core/cddb/CddbImport.h"
#include "core/cddb/CddbReply.h"
#include "core/cddb/CddbXmcd.h"

#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool cleanText(const QString& text) {
    if (text.size() > kMaxCddbFieldChars)
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto reply = ParseCddbReply(bytes, &error);
    require(reply.has_value() == (CddbReplyLength(bytes) > 0));
    if (!reply)
        return 0;
    ParseQueryReply(*reply, &error);
    ParseGenreReply(*reply, &error);
    ParseSitesReply(*reply, &error);
    ParseReadReply(*reply, CddbMatch{"rock", "0a0b0c03", "A / B"}, &error);

    const CddbDisc disc = ParseCddbRecord(reply->lines, "rock", "0a0b0c03");
    require(disc.Tracks.size() <= 99);
    for (const QString* text : {&disc.FullTitle, &disc.DiscArtist, &disc.DiscTitle, &disc.DiscYear,
                                &disc.ExtendedGenre, &disc.ExtendedInfo})
        require(cleanText(*text));
    for (const CddbTrack& track : disc.Tracks)
        require(cleanText(track.Title) && cleanText(track.ExtdInfo));

    QStringList rows(5, QStringLiteral("row"));
    const MatchImport import = ImportMatch(disc, rows);
    require(rows.size() == 5);
    require(import.complete == (disc.Tracks.size() <= rows.size()));
    for (const QString& row : rows)
        require(!row.isEmpty() && cleanText(row));

    // A submitted record says exactly what the record said.
    const QByteArray written = WriteCddbRecord(disc, QStringLiteral("fuzz 1"));
    for (const QByteArray& line : written.split('\n'))
        require(line.size() <= 256);
    const CddbDisc back = ParseCddbRecord(QString::fromUtf8(written).split(QLatin1Char('\n')), "rock", "0a0b0c03");
    require(back.Tracks.size() == disc.Tracks.size());
    for (qsizetype i = 0; i < disc.Tracks.size(); ++i) {
        require(back.Tracks[i].Title == disc.Tracks[i].Title);
        require(back.Tracks[i].ExtdInfo == disc.Tracks[i].ExtdInfo);
        require(back.Tracks[i].FrameOffset == disc.Tracks[i].FrameOffset);
    }
    require(back.DiscYear == disc.DiscYear && back.ExtendedGenre == disc.ExtendedGenre &&
            back.ExtendedInfo == disc.ExtendedInfo && back.LengthSeconds == disc.LengthSeconds);
    return 0;
}
