#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The records of the CDDB component: a disc description (a match found on
// the server, or the disc as read from the drive) with its tracks, and one
// site of a server's site list. Texts are as the component cleaned them: no
// control characters, no field longer than kMaxCddbFieldChars.

struct CddbTrack {
    QString Title;
    QString ExtdInfo;
    int FrameOffset = 0;  // start on the disc in CD frames, 2-second lead-in included
};

struct CddbDisc {
    QString FullTitle;      // "Artist / Title" as the record's DTITLE gives it
    QString Genre;          // the CDDB category ("rock", "newage", ...)
    QString DiscArtist;
    QString DiscTitle;
    QString DiscYear;
    QString ExtendedGenre;  // the record's free-text genre (DGENRE)
    QString ExtendedInfo;
    QString CddbDiscId;     // 8 hex digits
    QString PlayingTime;    // "m:ss" of LengthSeconds
    int LengthSeconds = 0;  // the disc's length as CDDB counts it (lead-in included)
    QList<CddbTrack> Tracks;
    int SubmitOption = 0;   // 1: a real submission; 0: the server only checks it
    int Revision = 0;       // the record's revision on the server (0 for a new record)
};

struct CddbSite {
    QString Description;
    QString Site;      // host name
    QString Address;   // the query path of an HTTP site, "-" for CDDBP
    QString Protocol;  // "http" or "cddbp"
    QString Latitude;  // as the server writes it, "N051.30"
    QString Longitude;
    int Port = 0;
};

// Longest text a record field keeps, in UTF-16 units; the rest is dropped.
inline constexpr int kMaxCddbFieldChars = 4096;

// The CDDB categories, in the order the submission's genre list shows them.
inline const QStringList CddbCategories = {
    QStringLiteral("blues"), QStringLiteral("classical"), QStringLiteral("data"),  QStringLiteral("folk"),
    QStringLiteral("jazz"),  QStringLiteral("misc"),      QStringLiteral("rock"),  QStringLiteral("country"),
    QStringLiteral("newage"), QStringLiteral("reggae"),   QStringLiteral("soundtrack")};
