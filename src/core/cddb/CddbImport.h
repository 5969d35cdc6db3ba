#pragma once
#include "core/cddb/CddbRecords.h"

#include <QString>
#include <QStringList>

// Taking a CDDB record's titles into the track list, and keeping them with the
// disc: the title cache (one title per row) and, beside it, the disc's album
// data for the tags of extracted files.

struct MatchImport {
    QString text;          // the disc block and the track lines, as the output box shows them
    bool complete = true;  // false: the record has more tracks than the list has rows
};

// Sets the titles of the rows from the record's tracks, in order: row k gets
// track k's title (its default title when the record gives none); rows
// beyond the record's last track keep theirs. Each track adds its line
// "n - title" to the text, and "Extended info: ..." when it has some. A
// record with more tracks than rows stops at the first track without a row
// (its line shown, nothing after it): the import is then not complete and
// the title cache is not to be written.
MatchImport ImportMatch(const CddbDisc& disc, QStringList& titles);

// The album data of a disc: what the tags of its extracted files carry beside
// each track's title and number.
struct AlbumData {
    QString artist;
    QString title;
    QString year;
    QString genre;
    bool operator==(const AlbumData&) const = default;
};

// The record's disc artist, disc title and year; its free-text genre, or
// its CDDB category when it has none.
AlbumData AlbumDataOf(const CddbDisc& disc);

// "<title cache folder>/<discId>.album": UTF-8 lines "artist=", "title=",
// "year=", "genre=".
QString AlbumDataFile(const QString& discId);

// Writes the album data of a disc, replacing the file atomically.
bool WriteAlbumData(const QString& discId, const AlbumData& album, QString* error);

// The album data kept for a disc; empty texts when there is none.
AlbumData ReadAlbumData(const QString& discId);

// Writes the disc's title cache (every row's title, in row order) and its
// album data. `discId` is the CD engine's id of the disc; it names both files
// in the title cache folder and is refused when it could name anything else.
bool SaveImportedTitles(const QString& discId, const QStringList& titles, const AlbumData& album, QString* error);
