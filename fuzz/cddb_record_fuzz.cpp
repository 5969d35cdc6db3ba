// Bytes as the record of a "cddb read" answer, framed as a server sends it
// (the 210 line before, the lone dot after): the reply's reading, the
// record's import into the track titles, and the record written back.
#include "cddb_checks.h"
#include "core/cddb/CddbReply.h"

#include <cstddef>
#include <cstdint>

using CddbChecks::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray answer("210 rock 0a0b0c03 CD database entry follows (until terminating `.')\r\n");
    answer.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    answer.append("\r\n.\r\n");
    QString error;
    const auto reply = ParseCddbReply(answer, &error);
    require(reply.has_value());
    const auto disc = ParseReadReply(*reply, CddbMatch{"rock", "0a0b0c03", "A / B"}, &error);
    if (!disc) {
        require(!error.isEmpty());
        return 0;
    }
    CddbChecks::checkRecord(*disc);
    return 0;
}
