// Bytes as a CDDB server's answer: its framing, then everything the program
// makes of an answer (matches, genres, sites, a record), the record's import
// into the track titles, and the record written back for a submission.
#include "cddb_checks.h"
#include "core/cddb/CddbReply.h"

#include <cstddef>
#include <cstdint>

using CddbChecks::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto reply = ParseCddbReply(bytes, &error);
    require(reply.has_value() == (CddbReplyLength(bytes) > 0));
    if (!reply)
        return 0;
    ParseQueryReply(*reply, &error);
    ParseGenreReply(*reply, &error);
    ParseSitesReply(*reply, &error);
    ParseReadReply(*reply, CddbMatch{"rock", "0a0b0c03", "A / B"}, &error);
    CddbChecks::checkRecord(ParseCddbRecord(reply->lines, "rock", "0a0b0c03"));
    return 0;
}
