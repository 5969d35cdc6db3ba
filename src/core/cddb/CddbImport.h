#pragma once
#include "core/cddb/CddbRecords.h"

#include <QString>
#include <QStringList>
#include <optional>

// Taking a CDDB record's titles into the track list, and the album data that
// goes with them (kept beside the title cache by CddbTitleStore) for the
// tags of extracted files.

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

// The first row (counted from 1) whose title is still its own default title,
// compared exactly; 0 when every row is named. A submission must not carry
// such a title.
int FirstUntitledRow(const QStringList& titles);

// What the user gives a submission beside the track titles.
struct SubmissionFields {
    QString artist;
    QString title;
    QString year;
    QString genre;  // the CDDB category
    QString extendedGenre;
    QString extendedInfo;
};

// The record to submit: the disc as read (a mode 2 read), its tracks titled
// by the rows, the fields as given, submitted for real. Nothing (with *error)
// when the disc has more tracks than the list has rows.
std::optional<CddbDisc> SubmissionRecord(const CddbDisc& asRead, const QStringList& titles,
                                         const SubmissionFields& fields, QString* error);
