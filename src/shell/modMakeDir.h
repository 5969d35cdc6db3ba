#pragma once
#include <QString>

class QWidget;

// Makes the whole folder path `folderPath` (a trailing "/" is optional).
// Finds the longest part of the path that already exists, then makes each
// folder after it. Only paths from the root are made. On failure (no part of
// the path exists, or a folder cannot be made, for instance because a file
// holds its name) tells the user "Could not Create Destination Folder." and
// returns false; returns true when the folder exists afterwards.
bool MakeFolderPath(const QString& folderPath);

// The path the user typed into the folder chooser `chooser`: the text of its
// first edit box, or "" when it has none.
QString ReadTypedPath(const QWidget* chooser);
