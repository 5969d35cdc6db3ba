#include "core/disc/SectorSources.h"

#include "core/disc/OpenDisc.h"
#include "core/disc/image/ImageDisc.h"

#include <cdio/cdio.h>

namespace {

class DriveSectorSource : public SectorSource {
public:
    explicit DriveSectorSource(CdIo_t* cdio) : cdio_(cdio) {}
    ~DriveSectorSource() override { cdio_destroy(cdio_); }

    bool read(long lsn, int count, int16_t* out) override {
        return cdio_read_audio_sectors(cdio_, out, lsn_t(lsn), uint32_t(count)) == DRIVER_OP_SUCCESS;
    }

private:
    CdIo_t* cdio_;
};

class ImageSectorSource : public SectorSource {
public:
    explicit ImageSectorSource(std::unique_ptr<ImageSectorReader> reader) : reader_(std::move(reader)) {}

    bool read(long lsn, int count, int16_t* out) override { return reader_->readAudioSectors(lsn, count, out); }

private:
    std::unique_ptr<ImageSectorReader> reader_;
};

}  // namespace

std::unique_ptr<SectorSource> openDriveSectorSource(const QString& device) {
    CdIo_t* cdio = openDrive(device);
    if (!cdio)
        return nullptr;
    return std::make_unique<DriveSectorSource>(cdio);
}

std::unique_ptr<SectorSource> imageSectorSource(const ImageDisc& disc) {
    return std::make_unique<ImageSectorSource>(disc.openReader());
}
