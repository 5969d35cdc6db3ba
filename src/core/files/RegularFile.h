#pragma once
#include <QString>

// Opens `path` with `flags` (O_RDONLY or O_RDWR) when it is a regular file.
// Anything else is refused at once, without waiting (a FIFO would wait for a
// writer for ever): a folder, a FIFO, a device. Returns the descriptor
// (close-on-exec, blocking) with *length set to the file's length, or -1
// with *error set to one line that names the file.
int openRegularFile(const QString& path, int flags, qint64* length, QString* error);
