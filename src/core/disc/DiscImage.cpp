#include "core/disc/DiscImage.h"

#include "core/disc/ImageSheet.h"
#include "core/disc/OpenDisc.h"
#include "core/files/FileNames.h"

#include <QFileInfo>
#include <cdio/cdio.h>

DiscImage::DiscImage(const QString& path, bool trayOpen) : path_(path), trayOpen_(trayOpen) { read(); }

void DiscImage::setTrayOpen(bool open) {
    trayOpen_ = open;
    if (open)
        toc_ = DiscToc();
    else
        read();
}

void DiscImage::refresh() {
    if (!trayOpen_ && stamps() != stamps_)
        read();
}

void DiscImage::read() {
    toc_ = DiscToc();
    dataFiles_ = readImageSheet(path_).files();
    stamps_ = stamps();
    if (trayOpen_ || !isRegularFile(path_) || !looksComplete())
        return;
    CdIo_t* image = openDisc(path_);
    if (!image)
        return;
    toc_ = readDiscToc(image, false);
    cdio_destroy(image);
}

std::vector<DiscImage::FileStamp> DiscImage::stamps() const {
    std::vector<FileStamp> stamps;
    for (const QString& file : QStringList{path_} + dataFiles_) {
        const std::optional<FileFacts> facts = fileFacts(file);
        FileStamp stamp;
        stamp.path = file;
        stamp.exists = facts && facts->regular;
        if (stamp.exists) {
            stamp.size = facts->size;
            stamp.modifiedNs = facts->modifiedNs;
        }
        stamps.push_back(stamp);
    }
    return stamps;
}

bool DiscImage::looksComplete() const {
    const ImageSheet sheet = readImageSheet(path_);
    const QStringList files = sheet.files();
    for (const QString& file : files)
        if (!isRegularFile(file))
            return false;
    if (QFileInfo(path_).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) != 0)
        return true;
    if (sheet.tracks == 0 || files.isEmpty())
        return false;
    return !(sheet.allRaw && files.size() == 1 && fileFacts(files.first())->size % CDIO_CD_FRAMESIZE_RAW != 0);
}
