#include "core/disc/CdioSectorSource.h"

#include "core/disc/OpenDisc.h"

#include <cdio/cdio.h>

namespace {

class CdioSectorSource : public SectorSource {
public:
    explicit CdioSectorSource(CdIo_t* cdio) : cdio_(cdio) {}
    ~CdioSectorSource() override { cdio_destroy(cdio_); }

    bool read(long lsn, int count, int16_t* out) override {
        return cdio_read_audio_sectors(cdio_, out, lsn_t(lsn), uint32_t(count)) == DRIVER_OP_SUCCESS;
    }

private:
    CdIo_t* cdio_;
};

}  // namespace

std::unique_ptr<SectorSource> openCdioSectorSource(const QString& path) {
    CdIo_t* cdio = openDisc(path);
    if (!cdio)
        return nullptr;
    return std::make_unique<CdioSectorSource>(cdio);
}
