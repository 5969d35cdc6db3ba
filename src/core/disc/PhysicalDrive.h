#pragma once
#include "core/disc/DiscToc.h"
#include "core/disc/ZARivizoX.h"

#include <QString>

// A CD drive of the machine: its libcdio handle (opened when needed), the
// table of contents of its disc, and a cheap status poll through the drive's
// own status call, which reads a newly inserted disc.
class PhysicalDrive {
public:
    // Reads the table of contents of the disc in the drive, if any.
    explicit PhysicalDrive(const QString& device);
    ~PhysicalDrive();
    PhysicalDrive(const PhysicalDrive&) = delete;
    PhysicalDrive& operator=(const PhysicalDrive&) = delete;

    const DiscToc& toc() const { return toc_; }
    // NoDisc or DiscIdle, by the drive's status; a disc that came or changed
    // since the last poll is read.
    DriveStatus status();
    // True once a table of contents was read, trying to read one when the
    // drive reports a disc.
    bool discReady();

    int maxSpeed();  // as a factor of the CD speed; 0 when unknown
    void setSpeed(int factor);
    // Lets go of the disc, then opens the tray.
    void eject();
    void closeTray();

private:
    void readToc();
    bool openHandle();
    void closeHandle();
    void forgetDisc();

    QString device_;
    CdIo_t* cdio_ = nullptr;  // the libcdio handle
    int statusFd_ = -1;             // for the cheap status polls
    bool hadDisc_ = false;
    DiscToc toc_;
};
