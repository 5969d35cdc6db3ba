#include "core/cddb/CddbTexts.h"

namespace CddbText {

QString ErrorReport(const QString& description) {
    return QStringLiteral("The following error occurred:") + LineEnd + LineEnd + description;
}

QString MatchEntry(const CddbDisc& disc) {
    return disc.FullTitle + QStringLiteral(" (Genre: ") + disc.Genre + QStringLiteral(")");
}

QString DiscBlock(const CddbDisc& disc) {
    const QStringList lines = {
        QStringLiteral("Number of Tracks: %1").arg(disc.Tracks.size()),
        QStringLiteral("Playing Time: ") + disc.PlayingTime + QStringLiteral(" (%1 seconds)").arg(disc.LengthSeconds),
        QStringLiteral("Year: ") + disc.DiscYear,
        QStringLiteral("Title: ") + disc.DiscTitle,
        QStringLiteral("Artist: ") + disc.DiscArtist,
        QStringLiteral("Genre: ") + disc.Genre,
        QStringLiteral("Disc ID: ") + disc.CddbDiscId,
        QStringLiteral("Extended Genre: ") + disc.ExtendedGenre,
        QStringLiteral("Extended CD Info: ") + disc.ExtendedInfo,
        QString(),
    };
    return lines.join(LineEnd) + LineEnd;
}

QString GenreList(const QStringList& genres) {
    QString text = GenresHeading;
    for (const QString& genre : genres)
        text += QStringLiteral("CDDB Genre: ") + genre + LineEnd;
    return text;
}

QString SiteList(const QList<CddbSite>& sites) {
    QString text = SitesHeading;
    for (const CddbSite& site : sites) {
        text += QStringLiteral("Description: ") + site.Description + LineEnd;
        text += QStringLiteral("Site: ") + site.Site + LineEnd;
        text += QStringLiteral("Address: ") + site.Address + LineEnd;
        text += QStringLiteral("Port: %1").arg(site.Port) + LineEnd;
        text += QStringLiteral("Protocol: ") + site.Protocol + LineEnd;
        text += QStringLiteral("Latitude: ") + site.Latitude + LineEnd;
        text += QStringLiteral("Longitude: ") + site.Longitude + LineEnd;
        text += LineEnd;
    }
    return text;
}

QString DefaultTitleError(int track) { return QStringLiteral("Track #%1 must have a title.").arg(track); }

QString NoMatch(const QString& discId) {
    return QStringLiteral("The CDDB server has no entry for this disc (disc id %1).").arg(discId);
}

}  // namespace CddbText
