#pragma once
#include <QString>
#include <QStringList>

// Rules for the titles of the track list that need no window.

// "Track " and the number without leading zeros: the title a track has until
// the user or CDDB names it.
QString DefaultTitle(int track);

// The "#" column: at least two digits ("07", "12").
QString TrackNumberText(int track);

// The case commands of the Edit menu, applied to one title.
QString UpperCaseTitle(const QString& title);
QString LowerCaseTitle(const QString& title);
// Lower case, then upper case for each letter that starts the title or follows
// a word separator (NUL, TAB, LF, VT, FF, CR, space).
QString CapitalizeTitle(const QString& title);
// First character upper case, the rest lower case.
QString SentenceCaseTitle(const QString& title);
