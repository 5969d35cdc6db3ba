#pragma once
#include <QHash>
#include <QPair>
#include <QString>
#include <vector>

// One entry of the drive list: a CD drive of the machine or a disc image.
struct CdDrive {
    bool image = false;
    QString path;    // the drive's device, or the image file
    QString vendor;  // "Image" for an image
    QString model;   // an image: its file name

    static CdDrive forImage(const QString& path);
};

// The drives the engine offers: the machine's CD drives, then the disc
// images (*.cue, *.toc, *.nrg) of the per-user and the installed "images"
// folders, each folder once, its images sorted by name.
class DriveList {
public:
    // Lists the drives anew.
    void refresh();
    int count() const { return int(drives_.size()); }
    // The drive `index`, listing the drives first if they never were; null
    // outside the list.
    const CdDrive* at(int index);

private:
    void listDevices();
    void listImages();
    QPair<QString, QString> hardwareInfo(const QString& device, const QString& key);

    std::vector<CdDrive> drives_;
    bool listed_ = false;
    // Vendor and model by device, asked of each drive once.
    QHash<QString, QPair<QString, QString>> hardwareInfo_;
};
