#pragma once
#include "core/disc/DiscToc.h"

#include <QString>
#include <QStringList>
#include <vector>

// The disc in a disc image "drive", with its virtual tray. The disc is the
// image's table of contents while the tray is closed and the image is
// complete: the image file and every data file its sheet names are there,
// and a cue whose tracks all have 2352-byte sectors has a BIN of whole
// sectors (a cut BIN would otherwise read as a shorter last track). A
// missing, unreadable or implausible image reads as no disc; an image whose
// files changed is read again.
class DiscImage {
public:
    DiscImage(const QString& path, bool trayOpen);

    const QString& path() const { return path_; }
    const DiscToc& toc() const { return toc_; }
    bool trayOpen() const { return trayOpen_; }

    // Eject takes the disc out until the tray is closed again.
    void setTrayOpen(bool open);
    // Reads the image again when one of its files changed since it was read.
    void refresh();

private:
    struct FileStamp {
        QString path;
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    void read();
    std::vector<FileStamp> stamps() const;
    bool looksComplete() const;

    QString path_;
    bool trayOpen_ = false;
    QStringList dataFiles_;          // what the sheet names
    std::vector<FileStamp> stamps_;  // the files as they were when read
    DiscToc toc_;
};
