#pragma once
#include "core/cddb/CddbRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A CDDB server's reply to one command: a status line "NNN text", and when
// the code's middle digit is 1, data lines up to a line holding only ".".

struct CddbReply {
    int code = 0;
    QString status;        // the status line, code included
    QStringList lines;     // the data lines, decoded (UTF-8, else Latin-1)
    bool ok() const { return code >= 200 && code < 300; }
};

// How many bytes of `data` form one complete reply: 0 while more is needed,
// -1 when the data cannot be the start of a CDDB reply.
qsizetype CddbReplyLength(QByteArrayView data);

// The complete reply at the start of `data`; nothing (with *error) when the
// data is no CDDB reply or stops before its end.
std::optional<CddbReply> ParseCddbReply(QByteArrayView data, QString* error);

// One disc of a query's answer: "category discid title".
struct CddbMatch {
    QString category;
    QString discId;
    QString title;
};

// The discs a "cddb query" answer lists: one (200), several (210 exact,
// 211 inexact) or none (202). Any other answer is an error.
std::optional<QList<CddbMatch>> ParseQueryReply(const CddbReply& reply, QString* error);

// The genres of a "cddb lscat" answer (210), cleaned, empty lines left out.
std::optional<QStringList> ParseGenreReply(const CddbReply& reply, QString* error);

// The sites of a "sites" answer (210). A line reads "site protocol port
// address latitude longitude description" (protocol level 3 and later) or
// "site port latitude longitude description" (older levels).
std::optional<QList<CddbSite>> ParseSitesReply(const CddbReply& reply, QString* error);

// The record of a "cddb read" answer (210).
std::optional<CddbDisc> ParseReadReply(const CddbReply& reply, const CddbMatch& match, QString* error);

// A description of an answer the program did not ask for: the server's own
// status line, as a sentence.
QString UnexpectedReplyDescription(const CddbReply& reply);

// A few printable characters of bytes that are not what they should be, for
// an error description.
QString PrintableExcerpt(QByteArrayView bytes);
