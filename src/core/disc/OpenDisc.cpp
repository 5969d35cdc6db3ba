#include "core/disc/OpenDisc.h"

#include "core/disc/image/ImageDisc.h"
#include "core/files/FileNames.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <mutex>

namespace {

void discard(cdio_log_level_t, const char[]) {}

}  // namespace

void ensureCdioQuiet() {
    static std::once_flag once;
    std::call_once(once, [] {
        cdio_log_set_handler(discard);
        cdio_init();
    });
}

bool isDiscImage(const QString& path) { return ImageDisc::kindOf(path).has_value(); }

CdIo_t* openDrive(const QString& device) {
    ensureCdioQuiet();
    const QByteArray name = fileNameBytes(device);
    return cdio_open(name.constData(), DRIVER_DEVICE);
}
