#pragma once
// sonvale-cli's "mpeginfo" and "tag" commands, over the same reader and tag
// code as the tag editor. Each returns the exit code.
#include <QStringList>

namespace TagCommands {

// mpeginfo FILE...: the eleven MPEG texts of each file, "Field: text" a line.
int mpeginfo(const QStringList& args);

// tag show|set|add|remove FILE... [--title T] [--artist A] [--album B]
//     [--year Y] [--comment C] [--genre N|NAME]: each file in turn; a file
// that fails is reported and the others are still done (exit code Failure).
// "show" heads each file's tag with "File: <path>" when given several.
int tag(const QStringList& args);

}  // namespace TagCommands
