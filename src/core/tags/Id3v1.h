#pragma once
// The ID3 version 1 tag: the 128-byte record at the very end of an MP3 file.
//
//   offset  length  content
//   0       3       "TAG" (written in upper case, recognised in any case)
//   3       30      title
//   33      30      artist
//   63      30      album
//   93      4       year
//   97      30      comment
//   127     1       genre number
//
// Texts are in Windows-1252 (the Western Windows code page) on disk. A field
// is read up to its first NUL byte with blanks trimmed at both ends, and
// written padded with blanks.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace Id3v1 {

inline constexpr int TagSize = 128;
inline constexpr int TextFieldWidth = 30;
inline constexpr int YearWidth = 4;
inline constexpr int GenreCount = 149;
// The genre byte written when no genre is chosen.
inline constexpr int NoGenre = 255;

struct Tag {
    QString title;
    QString artist;
    QString album;
    QString year;
    QString comment;
    int genre = NoGenre;  // 0 to 255; 149 and above name no genre

    bool operator==(const Tag&) const = default;
};

// The names of genres 0 to 148, indexed by genre number.
const QStringList& genreNames();

// The genre name for a number, or "" for 149 to 255.
QString genreName(int genre);

// The genre number of a name (compared without regard to case), or -1.
int genreNumber(const QString& name);

// True when the 128 bytes begin with "tag" in any mix of cases.
bool hasTagMarker(const QByteArray& last128);

// The tag held in 128 bytes, or nothing when they carry no marker.
std::optional<Tag> parse(const QByteArray& last128);

// The 128 bytes of a tag: "TAG", the texts padded with blanks or cut to
// their widths (a character Windows-1252 cannot hold becomes "?"), the genre.
QByteArray encode(const Tag& tag);

// The characters of the tag's texts (within their widths) that Windows-1252
// cannot hold and encode() writes as "?", each once; "" when none.
QString unwritableCharacters(const Tag& tag);

// The tag "Add ID3" appends: "TAG", 124 zero bytes and genre 255.
QByteArray emptyTagBytes();

// What reading a file's tag found.
struct ReadResult {
    enum class Status { Tagged, Untagged, Failed };
    Status status = Status::Failed;
    Tag tag;        // filled when Tagged
    QString error;  // set when Failed
};

ReadResult readFile(const QString& path);

// The three writes. Each returns false and sets `error` when it could not be
// done; the file then holds its old bytes. A tag is written (saved or
// appended) in one write of its 128 bytes. Save and remove touch only a file
// whose last 128 bytes carry a tag marker, so that audio bytes are never
// overwritten or cut off; add touches only a file without one.
bool saveToFile(const QString& path, const Tag& tag, QString& error);
bool addToFile(const QString& path, QString& error);  // the empty tag
bool addToFile(const QString& path, const Tag& tag, QString& error);
bool removeFromFile(const QString& path, QString& error);

}  // namespace Id3v1
