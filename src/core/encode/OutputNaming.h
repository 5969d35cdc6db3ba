#pragma once
#include <QSet>
#include <QString>
#include <optional>

// How the extraction names its files: the save folder, the track title and
// the format's extension.

// The characters a file name cannot hold, each replaced by one blank:
// \ / : * ? < > " | and, on Linux, every control character.
QString SanitizeTitle(const QString& title);

// The "0#" number format: a title that reads as a number becomes a whole
// number of at least two digits ("7" -> "07", "3.6" -> "04"); any other title
// is unchanged. A title with blanks around it does not read as a number, so
// the blank the existing-file rule appends always gives a new name.
QString FormatTitleNumber(const QString& title);

// The longest file name Linux takes, in bytes.
inline constexpr int MaxFileNameBytes = 255;

// stem, then `blanks` blanks, then the extension, with the stem cut (at a
// character boundary) so that the whole name fits in MaxFileNameBytes: the
// blanks and the extension are never cut. Empty when no character of the
// stem would fit.
QString FittedFileName(const QString& stem, int blanks, const QString& extension);

// The names a job has already given to earlier tracks, so two tracks with
// equal titles never share a file. Compared without regard to letter case.
class ReservedNames {
public:
    bool contains(const QString& fileName) const { return names_.contains(fileName.toLower()); }
    void insert(const QString& fileName) { names_.insert(fileName.toLower()); }

private:
    QSet<QString> names_;
};

// The whole naming of one track of a job: the existing-file rule carried on
// until the name is free of every file in the folder and of the job's
// earlier tracks, the path, and the name reserved for the rest of the job.
// The rule appends blanks to the title while the folder holds title +
// extension (letter case ignored) or the name the title gives (the "0#"
// number format applies to a title without blanks); each name is shortened
// after the format and the blanks are applied, so a long title is cut, never
// refused. Empty only when no free name fits at all.
struct ChosenOutput {
    QString title;  // the title the row now carries: the title and its blanks
    QString path;
};
std::optional<ChosenOutput> ChooseOutputFile(const QString& folder, const QString& title, const QString& extension,
                                             ReservedNames& reserved);
