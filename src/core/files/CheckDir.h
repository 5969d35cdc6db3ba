#pragma once
#include <QString>

// Makes every folder along `path` that is missing, silently. The text after
// the last "/" only marks where the folder part ends and is never created,
// so callers pass a folder followed by a file name ("/home/me/Rips/log.txt").
// The text before the first "/" (empty for a path from the root) is never
// looked at, so a relative path never gets its first folder created. A name
// already used by a file counts as present; the folders below it then cannot
// be made, and the caller finds out when it writes there.
void CheckDir(const QString& path);
