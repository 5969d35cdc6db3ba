#pragma once
// What sonvale-cli prints. Text from outside (titles, tags, file names) may
// hold control characters, and an escape sequence in a tag could drive the
// user's terminal. Written to a terminal, every control character (C0, DEL,
// C1) and every byte of a file name that is not UTF-8 is shown visibly, as
// "\x1b" or "\u009b"; written to a file or a pipe, the text goes out as it
// is, so that scripts get the very bytes (file names included).
#include <QByteArray>
#include <QString>
#include <cstdio>

// The bytes of `text` for `stream`, by the rule above.
QByteArray bytesFor(std::FILE* stream, const QString& text);

// Prints one line: the text (a line end in it shown visibly on a terminal)
// and a line end.
void printLine(std::FILE* stream, const QString& text);
// Prints lines of the program's own text (its line ends kept).
void printText(std::FILE* stream, const QString& text);
