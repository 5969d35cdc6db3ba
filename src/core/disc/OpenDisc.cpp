#include "core/disc/OpenDisc.h"

#include "core/disc/ImageSheet.h"
#include "core/disc/NrgCheck.h"
#include "core/files/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <mutex>

namespace {

void discard(cdio_log_level_t, const char[]) {}

driver_id_t imageDriver(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("cue"))
        return DRIVER_BINCUE;
    if (suffix == QLatin1String("toc"))
        return DRIVER_CDRDAO;
    if (suffix == QLatin1String("nrg"))
        return DRIVER_NRG;
    return DRIVER_UNKNOWN;
}

CdIo_t* openWithDriver(const QString& path, driver_id_t driver) {
    const QByteArray name = fileNameBytes(path);
    return cdio_open(name.constData(), driver);
}

// The .toc's text with every relative file name replaced by its absolute
// path; the text unchanged when no name needs it.
QString tocWithAbsoluteNames(const ImageSheet& sheet) {
    QString text = sheet.text;
    // From the last name back, so the positions of the earlier ones hold.
    for (auto reference = sheet.references.crbegin(); reference != sheet.references.crend(); ++reference) {
        if (QDir::isAbsolutePath(reference->name) || reference->name.contains(QLatin1Char('\\')) ||
            reference->path.contains(QLatin1Char('"')) || reference->path.contains(QLatin1Char('\\')))
            continue;
        text.replace(reference->at, reference->name.size(), reference->path);
    }
    return text;
}

CdIo_t* openTocImage(const QString& path) {
    const ImageSheet sheet = readImageSheet(path);
    if (!sheet.read)
        return nullptr;
    const QString text = tocWithAbsoluteNames(sheet);
    if (text == sheet.text)
        return openWithDriver(path, DRIVER_CDRDAO);
    QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("sonvale-XXXXXX.toc")));
    if (!copy.open() || copy.write(fileNameBytes(text)) < 0 || !copy.flush())
        return nullptr;
    // libcdio reads the whole .toc while opening it: the copy may go after.
    return openWithDriver(copy.fileName(), DRIVER_CDRDAO);
}

}  // namespace

void ensureCdioQuiet() {
    static std::once_flag once;
    std::call_once(once, [] {
        cdio_log_set_handler(discard);
        cdio_init();
    });
}

bool isDiscImage(const QString& path) { return imageDriver(path) != DRIVER_UNKNOWN; }

CdIo_t* openDisc(const QString& source) {
    ensureCdioQuiet();
    switch (const driver_id_t driver = imageDriver(source)) {
    case DRIVER_UNKNOWN:
        return openWithDriver(source, DRIVER_DEVICE);
    case DRIVER_NRG:
        return nrgStructureIsSound(source) ? openWithDriver(source, driver) : nullptr;
    case DRIVER_CDRDAO:
        return openTocImage(source);
    default:
        return openWithDriver(source, driver);
    }
}
