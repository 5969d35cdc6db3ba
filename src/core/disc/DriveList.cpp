#include "core/disc/DriveList.h"

#include "core/disc/OpenDisc.h"
#include "core/files/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cdio/cdio.h>

namespace {

QString trimmed(const char* text) { return QString::fromLatin1(text).trimmed(); }

}  // namespace

CdDrive CdDrive::forImage(const QFileInfo& file) {
    return CdDrive{true, file.absoluteFilePath(), QStringLiteral("Image"), file.fileName()};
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

void DriveList::listImages() {
    QSet<QString> folders;
    for (const QString& base : {AppPaths::userDataDir(), AppPaths::installDataDir()}) {
        const QDir folder(QDir(base).filePath(QStringLiteral("images")));
        const QString canonical = folder.canonicalPath();
        if (canonical.isEmpty() || folders.contains(canonical))
            continue;
        folders.insert(canonical);
        const QFileInfoList files =
            folder.entryInfoList({QStringLiteral("*.cue"), QStringLiteral("*.toc"), QStringLiteral("*.nrg")},
                                 QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& file : files)
            drives_.push_back(CdDrive::forImage(file));
    }
}
