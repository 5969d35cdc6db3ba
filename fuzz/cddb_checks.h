// What every CDDB fuzz target checks of a record the program has read: its
// texts are clean, its import into the track list keeps the list whole, and
// writing it back for a submission says exactly what it said.
#pragma once
#include "core/cddb/CddbImport.h"
#include "core/cddb/CddbXmcd.h"

namespace CddbChecks {

inline void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

inline bool cleanText(const QString& text) {
    if (text.size() > kMaxCddbFieldChars)
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

inline void checkRecord(const CddbDisc& disc) {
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

    const QByteArray written = WriteCddbRecord(disc, QStringLiteral("fuzz 1"));
    for (const QByteArray& line : written.split('\n'))
        require(line.size() <= 256);
    const CddbDisc back = ParseCddbRecord(QString::fromUtf8(written).split(QLatin1Char('\n')), disc.Genre, disc.CddbDiscId);
    require(back.Tracks.size() == disc.Tracks.size());
    for (qsizetype i = 0; i < disc.Tracks.size(); ++i) {
        require(back.Tracks[i].Title == disc.Tracks[i].Title);
        require(back.Tracks[i].ExtdInfo == disc.Tracks[i].ExtdInfo);
        require(back.Tracks[i].FrameOffset == disc.Tracks[i].FrameOffset);
    }
    require(back.DiscYear == disc.DiscYear && back.ExtendedGenre == disc.ExtendedGenre &&
            back.ExtendedInfo == disc.ExtendedInfo && back.LengthSeconds == disc.LengthSeconds);
}

}  // namespace CddbChecks
