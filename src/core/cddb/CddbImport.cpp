#include "core/cddb/CddbImport.h"

#include "core/cddb/CddbTexts.h"
#include "disc/TrackTitles.h"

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
