#include "core/disc/DriveList.h"

#include "core/disc/OpenDisc.h"
#include "core/files/AppPaths.h"
#include "core/files/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cdio/cdio.h>
#include <unistd.h>

namespace {

QString trimmed(const char* text) { return QString::fromLatin1(text).trimmed(); }

}  // namespace

CdDrive CdDrive::forImage(const QString& path) {
    const QString absolute = absoluteFileName(path);
    return CdDrive{true, absolute, QStringLiteral("Image"), absolute.section(u'/', -1)};
}

void DriveList::refresh() {
    drives_.clear();
    listed_ = true;
    listDevices();
    listImages();
}

const CdDrive* DriveList::at(int index) {
    if (!listed_)
        refresh();
    if (index < 0 || index >= count())
        return nullptr;
    return &drives_[std::size_t(index)];
}

// Each device once, however many names lead to it.
void DriveList::listDevices() {
    ensureCdioQuiet();
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    if (!devices)
        return;
    QSet<QString> seen;
    for (char** device = devices; *device; ++device) {
        const QString path = QFile::decodeName(*device);
        const QString canonical = QFileInfo(path).canonicalFilePath();
        const QString key = canonical.isEmpty() ? path : canonical;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const auto [vendor, model] = hardwareInfo(path, key);
        CdDrive drive{false, path, vendor, model};
        if (drive.vendor.isEmpty() && drive.model.isEmpty())
            drive.model = QStringLiteral("CD drive");
        drives_.push_back(drive);
    }
    cdio_free_device_list(devices);
}

QPair<QString, QString> DriveList::hardwareInfo(const QString& device, const QString& key) {
    if (!hardwareInfo_.contains(key)) {
        QPair<QString, QString> info;
        if (CdIo_t* drive = openDrive(device)) {
            cdio_hwinfo_t hardware{};
            if (cdio_get_hwinfo(drive, &hardware))
                info = {trimmed(hardware.psz_vendor), trimmed(hardware.psz_model)};
            cdio_destroy(drive);
        }
        hardwareInfo_.insert(key, info);
    }
    return hardwareInfo_.value(key);
}

// The folder's entries as the system gives them, so that an image whose
// name is not UTF-8 is listed and opens too.
void DriveList::listImages() {
    QSet<QString> folders;
    for (const QString& base : {AppPaths::userDataDir(), AppPaths::installDataDir()}) {
        const QDir folder(QDir(base).filePath(QStringLiteral("images")));
        const QString canonical = folder.canonicalPath();
        if (canonical.isEmpty() || folders.contains(canonical))
            continue;
        folders.insert(canonical);
        QStringList images;
        for (const QString& name : folderEntries(folder.path())) {
            const QString path = folder.filePath(name);
            if (isDiscImage(name) && isRegularFile(path) && ::access(fileNameBytes(path).constData(), R_OK) == 0)
                images << name;
        }
        images.sort(Qt::CaseInsensitive);
        for (const QString& name : images)
            drives_.push_back(CdDrive::forImage(folder.filePath(name)));
    }
}
