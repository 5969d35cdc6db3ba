#include "disc/CdioSetup.h"

#include <cdio/logging.h>
#include <mutex>

namespace {
void discard(cdio_log_level_t, const char[]) {}
}  // namespace

void ensureCdioQuiet() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(discard); });
}
