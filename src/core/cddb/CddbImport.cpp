#include "core/cddb/CddbImport.h"

#include "core/cddb/CddbTexts.h"
#include "core/disc/TrackTitles.h"

MatchImport ImportMatch(const CddbDisc& disc, QStringList& titles) {
    MatchImport result;
    result.text = CddbText::DiscBlock(disc);
    qsizetype row = 0;
    for (qsizetype n = 0; n < disc.Tracks.size(); ++n) {
        const CddbTrack& track = disc.Tracks[n];
        result.text += QStringLiteral("%1 - ").arg(n + 1) + track.Title + CddbText::LineEnd;
        if (row >= titles.size()) {
            result.complete = false;
            return result;
        }
        // An empty title would leave an empty line in the title cache, and
        // the cache reader gives empty lines no row: the titles after it
        // would move up a track. Such a track keeps its default title.
        titles[row] = track.Title.isEmpty() ? DefaultTitle(static_cast<int>(row) + 1) : track.Title;
        ++row;
        if (!track.ExtdInfo.isEmpty())
            result.text += QStringLiteral("Extended info: ") + track.ExtdInfo + CddbText::LineEnd;
    }
    return result;
}

AlbumData AlbumDataOf(const CddbDisc& disc) {
    return AlbumData{disc.DiscArtist, disc.DiscTitle, disc.DiscYear,
                     disc.ExtendedGenre.isEmpty() ? disc.Genre : disc.ExtendedGenre};
}

int FirstUntitledRow(const QStringList& titles) {
    for (int n = 1; n <= titles.size(); ++n) {
        if (titles[n - 1] == DefaultTitle(n))
            return n;
    }
    return 0;
}

std::optional<CddbDisc> SubmissionRecord(const CddbDisc& asRead, const QStringList& titles,
                                         const SubmissionFields& fields, QString* error) {
    if (asRead.Tracks.size() > titles.size()) {
        *error = QStringLiteral("The disc has %1 tracks, more than the track list has rows (%2).")
                     .arg(asRead.Tracks.size())
                     .arg(titles.size());
        return std::nullopt;
    }
    CddbDisc disc = asRead;
    for (qsizetype i = 0; i < disc.Tracks.size(); ++i)
        disc.Tracks[i].Title = titles[i];
    disc.DiscYear = fields.year;
    disc.ExtendedGenre = fields.extendedGenre;
    disc.DiscTitle = fields.title;
    disc.DiscArtist = fields.artist;
    disc.SubmitOption = 1;
    disc.ExtendedInfo = fields.extendedInfo;
    disc.Genre = fields.genre;
    return disc;
}
