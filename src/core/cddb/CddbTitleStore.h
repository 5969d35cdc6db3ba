#pragma once
#include "core/cddb/CddbImport.h"
#include "core/disc/CdText.h"

#include <QString>

class DiscTracks;

// Keeping an imported disc's titles and album data in the title cache folder.

// Takes the record's titles into the disc's tracks, as ImportMatch takes
// them into a list of rows.
MatchImport ImportMatch(const CddbDisc& disc, DiscTracks& tracks);

// "<title cache folder>/<discId>.album": UTF-8 lines "artist=", "title=",
// "year=", "genre=".
QString AlbumDataFile(const QString& discId);

// Writes the album data of a disc, replacing the file atomically.
bool WriteAlbumData(const QString& discId, const AlbumData& album, QString* error);

// The album data kept for a disc; empty texts when there is none.
AlbumData ReadAlbumData(const QString& discId);

// The album data that the files ripped from a disc carry: what a CDDB import
// kept for it, else what its CD-Text says (its performer the artist, its
// title the album's).
AlbumData AlbumDataFor(const QString& discId, const CdText& cdText);

// Writes the disc's title cache (every track's title, through DiscTracks, the
// one writer of that file) and its album data. `discId` is the CD engine's id
// of the disc; it names both files in the title cache folder and is refused
// when it could name anything else.
bool SaveImportedTitles(const QString& discId, const DiscTracks& tracks, const AlbumData& album, QString* error);
