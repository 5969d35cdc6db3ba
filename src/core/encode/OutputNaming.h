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

// Titles longer than a file name can be are cut (at a character boundary) so
// that the title, a few blanks of the existing-file rule and the extension fit
// in the 255 bytes a Linux file name may take.
QString FitTitleToFileName(const QString& title, const QString& extension);

// The names a job has already given to earlier tracks, so two tracks with
// equal titles never share a file. Compared without regard to letter case.
class ReservedNames {
public:
    bool contains(const QString& fileName) const { return names_.contains(fileName.toLower()); }
    void insert(const QString& fileName) { names_.insert(fileName.toLower()); }

private:
    QSet<QString> names_;
};

// The existing-file rule, carried on until the name is free: while the
// folder already holds a file named title + extension (letter case ignored),
// or the formatted output name, or an earlier track of the job took it, one
// blank is appended to the title. Returns the title to use; an empty result
// means no free name could be found.
QString TitleForFreeName(const QString& folder, const QString& title, const QString& extension,
                         const ReservedNames& reserved);

// folder + formatted title + extension.
QString OutputFilePath(const QString& folder, const QString& title, const QString& extension);

// The whole naming of one track of a job: the title cut to fit, the
// existing-file rule carried on until the name is free, the path, and the
// name reserved for the rest of the job. Empty when no free name was found.
struct ChosenOutput {
    QString title;  // the title the row now carries
    QString path;
};
std::optional<ChosenOutput> ChooseOutputFile(const QString& folder, const QString& title, const QString& extension,
                                             ReservedNames& reserved);
