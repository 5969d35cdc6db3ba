#include "core/disc/PhysicalDrive.h"

#include "core/disc/OpenDisc.h"

#include <QFile>
#include <cdio/cdio.h>
#include <cdio/mmc.h>
#include <cdio/mmc_ll_cmds.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

PhysicalDrive::PhysicalDrive(const QString& device) : device_(device) {
    readToc();
    hadDisc_ = toc_.valid;
}

PhysicalDrive::~PhysicalDrive() { forgetDisc(); }

bool PhysicalDrive::openHandle() {
    if (!cdio_)
        cdio_ = openDrive(device_);
    return cdio_ != nullptr;
}

void PhysicalDrive::closeHandle() {
    if (cdio_)
        cdio_destroy(cdio_);
    cdio_ = nullptr;
}

void PhysicalDrive::forgetDisc() {
    closeHandle();
#ifdef __linux__
    if (statusFd_ >= 0)
        ::close(statusFd_);
    statusFd_ = -1;
#endif
    toc_ = DiscToc();
    hadDisc_ = false;
}

void PhysicalDrive::readToc() {
    closeHandle();
    toc_ = openHandle() ? readDiscToc(cdio_, true) : DiscToc();
}

bool PhysicalDrive::discReady() {
    if (!toc_.valid && status() == DriveStatus::DiscIdle && !toc_.valid)
        readToc();
    return toc_.valid;
}

#ifdef __linux__
DriveStatus PhysicalDrive::status() {
    if (statusFd_ < 0)
        statusFd_ = ::open(QFile::encodeName(device_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (statusFd_ < 0)
        return DriveStatus::NoDisc;
    const int status = ::ioctl(statusFd_, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    if (status < 0 || status == CDS_NO_INFO) {
        // The drive cannot tell: a readable table of contents means a disc.
        if (!toc_.valid)
            readToc();
        hadDisc_ = toc_.valid;
        return toc_.valid ? DriveStatus::DiscIdle : DriveStatus::NoDisc;
    }
    if (status != CDS_DISC_OK) {
        if (hadDisc_) {
            toc_ = DiscToc();
            closeHandle();
        }
        hadDisc_ = false;
        return DriveStatus::NoDisc;
    }
    const bool changed = ::ioctl(statusFd_, CDROM_MEDIA_CHANGED, CDSL_CURRENT) > 0;
    if (!hadDisc_ || changed)
        readToc();
    hadDisc_ = true;
    return DriveStatus::DiscIdle;
}
#else
DriveStatus PhysicalDrive::status() {
    if (!toc_.valid)
        readToc();
    return toc_.valid ? DriveStatus::DiscIdle : DriveStatus::NoDisc;
}
#endif

int PhysicalDrive::maxSpeed() {
    if (!openHandle())
        return 0;
    // MMC capabilities page (2Ah): maximum read speed in kB/s at bytes 8-9.
    uint8_t page[256] = {};
    if (mmc_mode_sense_10(cdio_, page, sizeof page, CDIO_MMC_CAPABILITIES_PAGE) != DRIVER_OP_SUCCESS)
        return 0;
    const int blockDescriptor = (page[6] << 8) | page[7];
    const int offset = 8 + blockDescriptor;
    if (offset + 10 > int(sizeof page) || (page[offset] & 0x3f) != CDIO_MMC_CAPABILITIES_PAGE)
        return 0;
    const int kilobytesPerSecond = (page[offset + 8] << 8) | page[offset + 9];
    return (kilobytesPerSecond + 88) / 176;
}

void PhysicalDrive::setSpeed(int factor) {
    if (factor >= 0 && openHandle())
        cdio_set_speed(cdio_, factor);
}

void PhysicalDrive::eject() {
    forgetDisc();
    cdio_eject_media_drive(QFile::encodeName(device_).constData());
}

void PhysicalDrive::closeTray() {
    driver_id_t driver = DRIVER_DEVICE;
    cdio_close_tray(QFile::encodeName(device_).constData(), &driver);
}
