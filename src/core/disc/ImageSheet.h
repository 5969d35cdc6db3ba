#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// What the text of a disc image's sheet (a .cue, or a cdrdao .toc) says
// about its data files: the one reader of an image's FILE lines.
struct ImageSheet {
    // One name of a data file, as it stands in the sheet.
    struct FileReference {
        QString name;       // as written (relative names are relative to the sheet's folder)
        QString path;       // absolute
        qsizetype at = 0;   // where the name stands in the text
    };
    bool read = false;   // false: no sheet, or one that cannot be read
    QString text;
    QList<FileReference> references;
    int tracks = 0;       // TRACK lines of a cue
    bool allRaw = true;   // every track of a cue has 2352-byte sectors

    // The data files, each once, in the order first named.
    QStringList files() const;
};

// Reads the sheet of a .cue or .toc image (a sheet over 1 MiB is not one);
// other files give an unread sheet. Names follow FILE (a cue also allows an
// unquoted name), AUDIOFILE or DATAFILE, quoted, in any letter case.
ImageSheet readImageSheet(const QString& path);
