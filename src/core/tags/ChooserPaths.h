#pragma once
// What the MP3 chooser lists and the path it hands to the tag editor.
#include <QList>
#include <QString>
#include <QStringList>

// The chosen file's path: the folder, one "/" and the file name. A folder
// that already ends in "/" (the root) gets no second one.
QString TagFilePath(const QString& folder, const QString& fileName);

// The places the drive list offers: the root "/" first, then the mount
// points of the mounted file systems.
QStringList chooserDrives();

// One entry of the chooser's folder list.
struct ChooserFolder {
    QString path;  // where a click on the entry goes
    QString name;  // what it shows: "/" for the root, else the last name
    int depth = 0;  // the root is 0, each folder below one more
    bool current = false;
    bool operator==(const ChooserFolder&) const = default;
};

// What the folder list shows for `folder` (absolute, cleaned): the chain from
// the root down to the folder itself, marked current, then its subfolders
// one level deeper, sorted by name.
QList<ChooserFolder> chooserFolderList(const QString& folder);

// The subfolders of `folder`, sorted by name.
QStringList chooserSubfolders(const QString& folder);

// The entries of `folder` that match "*.mp3" (in any case), sorted by name.
QStringList chooserMp3Files(const QString& folder);
