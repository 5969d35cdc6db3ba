#pragma once
#include "core/disc/DiscToc.h"
#include "core/disc/image/ImageDisc.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A disc image as a drive, with a virtual tray. While the tray is closed
// the disc is the image as the program's own reader opens it (ImageDisc);
// an image it refuses reads as no disc, with the reason. The image is read
// again when it or a file it named changed, and, while it cannot be read,
// when its folder changed (a missing file may have come).
class ImageDrive {
public:
    ImageDrive(const QString& path, bool trayOpen);

    const QString& path() const { return path_; }
    bool trayOpen() const { return trayOpen_; }
    // The disc; null while the tray is open or the image cannot be read.
    const ImageDisc* disc() const { return disc_ ? &*disc_ : nullptr; }
    // The disc's table of contents with its CD-Text; invalid without a disc.
    const DiscToc& toc() const { return toc_; }
    // Why the image cannot be read; "" when it can or the tray is open.
    const QString& reason() const { return reason_; }

    // Eject takes the disc out until the tray is closed again.
    void setTrayOpen(bool open);
    // Reads the image again when one of the files it depends on changed.
    void refresh();

private:
    struct FileStamp {
        QString path;
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QStringList entries;  // a folder's: a file may come and go within the clock's tick
        bool operator==(const FileStamp&) const = default;
    };

    void read();
    std::vector<FileStamp> stamps() const;

    QString path_;
    bool trayOpen_ = false;
    std::optional<ImageDisc> disc_;
    DiscToc toc_;
    QString reason_;
    QStringList files_;              // the image and the files it named when last read whole
    QStringList watched_;            // what a change of is noticed
    std::vector<FileStamp> stamps_;  // the watched files as they were when read
};
