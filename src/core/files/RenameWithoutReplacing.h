#pragma once
#include <QString>

// Gives the file `from` the name `to` (in the same file system) only when no
// file has that name: an existing `to` is never replaced, not even by a
// program that makes it at the same moment. Uses renameat2's
// RENAME_NOREPLACE, or on file systems without it a hard link and the old
// name's removal, or on file systems without hard links a placeholder made
// with O_EXCL that the rename then replaces.
//
// Returns 0 on success, else the errno of the failure: EEXIST when `to` is
// taken.
int RenameWithoutReplacing(const QString& from, const QString& to);
