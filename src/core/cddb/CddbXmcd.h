#pragma once
#include "core/cddb/CddbRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The xmcd record format of CDDB: comment lines ("# Track frame offsets:",
// "# Disc length: N seconds", "# Revision: N") and KEY=value lines (DISCID,
// DTITLE, DYEAR, DGENRE, TTITLEn, EXTD, EXTTn, PLAYORDER); a value too long
// for one line continues on further lines with the same key. Values escape
// newline, tab and backslash as \n, \t and \\.

// The disc a record describes. `category` and `discId` are those the server
// filed it under. Tracks: as many as the record has frame offsets or titles
// (at most 99). Every text is unescaped and cleaned (CleanCddbField).
CddbDisc ParseCddbRecord(const QStringList& lines, const QString& category, const QString& discId);

// The record to submit for a disc: its frame offsets, length and id, the
// texts escaped and cut into lines of at most 256 bytes, UTF-8, LF line ends.
// `client` names the submitting program ("Sonvale 3.5").
QByteArray WriteCddbRecord(const CddbDisc& disc, const QString& client);

// A record text as a program can show and store it: control characters
// (newlines and tabs included) become blanks, and the text is cut to
// kMaxCddbFieldChars.
QString CleanCddbField(const QString& text);

// \n, \t and \\ of a record value to the characters they stand for; any other
// backslash stays as it is.
QString UnescapeCddbValue(const QString& value);

// "m:ss" (minutes without padding).
QString PlayingTimeText(int seconds);
