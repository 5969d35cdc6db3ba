#pragma once
#include "core/cddb/CddbRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

// The texts of the CDDB commands, shared by the CDDB window and the command
// line. Lines end in CR LF, as the window's output box shows them.
namespace CddbText {

inline const QString LineEnd = QStringLiteral("\r\n");
inline const QString ReadingCd = QStringLiteral("Reading CD, please wait...");
inline const QString QueryingDatabase = QStringLiteral("Querying database, please wait...");
inline const QString GettingTrackInfo = QStringLiteral("Getting Track info, please wait...");
inline const QString EnableLookupsNote = QStringLiteral("Note: Enable CDDB Lookups to read track titles");
inline const QString SubmittingNote = QStringLiteral("Submitting demo data, please wait...");
inline const QString GenresHeading = QStringLiteral("Getting list of all CDDB Genres...\r\n\r\n");
inline const QString SitesHeading = QStringLiteral("Getting list of all CDDB Sites...\r\n\r\n");
inline const QString SubmitDone = QStringLiteral("Done.  It may take a while to be saved to server database.");
inline const QString SubmitDoneTitle = QStringLiteral("Finished");
inline const QString SubmitErrorTitle = QStringLiteral("The following error occurred");
inline const QString DefaultTitleErrorTitle =
    QStringLiteral("Error: can't submit default track titles to FreeCDDB server.");

// "The following error occurred:", CR LF, CR LF, and the description.
QString ErrorReport(const QString& description);

// A match's entry in the list of matches: FullTitle " (Genre: " Genre ")".
QString MatchEntry(const CddbDisc& disc);

// The ten lines that describe a disc, the last one empty.
QString DiscBlock(const CddbDisc& disc);

// The genre list: the heading, then "CDDB Genre: " and each name.
QString GenreList(const QStringList& genres);

// The site list: the heading, then a block of seven lines and an empty line
// for each site.
QString SiteList(const QList<CddbSite>& sites);

// "Track #" n " must have a title."
QString DefaultTitleError(int track);

// The description of a lookup that found nothing.
QString NoMatch(const QString& discId);

}  // namespace CddbText
