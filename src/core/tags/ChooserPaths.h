#pragma once
// What the MP3 chooser lists and the path it hands to the tag editor.
#include <QString>
#include <QStringList>

// The chosen file's path: the folder, one "/" and the file name. A folder
// that already ends in "/" (the root) gets no second one.
QString TagFilePath(const QString& folder, const QString& fileName);

// The places the drive list offers: the root "/" first, then the mount
// points of the mounted file systems.
QStringList chooserDrives();

// The subfolders of `folder`, sorted by name.
QStringList chooserSubfolders(const QString& folder);

// The entries of `folder` that match "*.mp3" (in any case), sorted by name.
QStringList chooserMp3Files(const QString& folder);
