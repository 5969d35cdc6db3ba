#pragma once
#include "gui/files/FolderChooser.h"

#include <QString>
#include <QtGlobal>

class MessageBoxes;
class QWidget;

// Lets the user choose a folder, or type one and have it made. Returns the
// chosen folder without a trailing "/" (the root stays "/"), or "" when the
// user cancels. The chooser is modal to `owner` and shows `title` above the
// tree. The chooser always has the path box and always checks typed paths;
// `flags` (64 from the program's "Save to" commands, asking for the
// new-style chooser) change nothing else. Questions and failures go through
// `messages`.
QString BrowseForFolder(QWidget* owner, const QString& title, quint32 flags, MessageBoxes& messages);

// What the chooser does when the user confirms a typed path that does not
// exist: asks whether to make it; on yes makes it with MakeFolderPath (telling
// the user "Could not Create Destination Folder." when that fails) and
// selects it, so the user confirms it with OK. An empty typed path closes the
// chooser with nothing chosen; any other answer keeps it open.
ChooserReply BrowseCallback(FolderChooser& chooser, MessageBoxes& messages);

// The path the user typed into the folder chooser `chooser`: the text of its
// first edit box, or "" when it has none.
QString ReadTypedPath(const QWidget* chooser);
