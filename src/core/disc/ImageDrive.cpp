#include "core/disc/ImageDrive.h"

#include <QDir>
#include <QFileInfo>

ImageDrive::ImageDrive(const QString& path, bool trayOpen) : path_(path), trayOpen_(trayOpen), files_{path} {
    read();
}

void ImageDrive::setTrayOpen(bool open) {
    trayOpen_ = open;
    read();
}

void ImageDrive::refresh() {
    if (!trayOpen_ && stamps() != stamps_)
        read();
}

void ImageDrive::read() {
    disc_.reset();
    toc_ = DiscToc();
    reason_.clear();
    watched_.clear();
    stamps_.clear();
    if (trayOpen_)
        return;
    disc_ = ImageDisc::open(path_, &reason_);
    if (disc_) {
        toc_ = disc_->toc();
        files_ = disc_->files();
    }
    watched_ = files_;
    if (!disc_)
        watched_ << QFileInfo(path_).absolutePath();
    stamps_ = stamps();
}

std::vector<ImageDrive::FileStamp> ImageDrive::stamps() const {
    std::vector<FileStamp> stamps;
    for (const QString& file : watched_) {
        const QFileInfo info(file);
        FileStamp stamp;
        stamp.path = file;
        stamp.exists = info.exists();
        if (stamp.exists) {
            stamp.size = info.size();
            stamp.modified = info.lastModified();
        }
        if (info.isDir())
            stamp.entries = QDir(file).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        stamps.push_back(stamp);
    }
    return stamps;
}
