#pragma once
#include <QString>

// Where the program finds its files on Linux.
//
// "The program folder" splits in two: files the program writes (title cache,
// the user's disc images, settings) live in the per-user data folder; files the
// installation provides (skins, help, the demo disc, installation defaults)
// live in the installed data folder. Lookups of provided files search the
// per-user folder first.
namespace AppPaths {

// Per-user data folder (QStandardPaths::AppLocalDataLocation), e.g.
// ~/.local/share/sonvale. Not created here.
QString userDataDir();

// Installed data folder: <prefix>/share/sonvale next to the executable's
// bin/ folder, unless overridden.
QString installDataDir();

// Tests and tools point the program at other folders.
void setUserDataDir(const QString& dir);
void setInstallDataDir(const QString& dir);

// A provided file: the per-user copy when it exists, else the installed one.
QString findDataFile(const QString& relativePath);

}  // namespace AppPaths
