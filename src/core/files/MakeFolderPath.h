#pragma once
#include <QString>

// Makes the whole folder path `folderPath` (a trailing "/" is optional): every
// missing folder along it, the way CheckDir makes them. Only paths from the
// root are made. True when the folder exists afterwards; false for a relative
// path or when a folder cannot be made (for instance because a file holds its
// name). Says nothing itself: the folder chooser tells the user.
bool MakeFolderPath(const QString& folderPath);
