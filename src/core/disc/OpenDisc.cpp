#include "core/disc/OpenDisc.h"

#include "core/disc/NrgCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <mutex>

namespace {
void discard(cdio_log_level_t, const char[]) {}
}  // namespace

void ensureCdioQuiet() {
    static std::once_flag once;
    std::call_once(once, [] {
        cdio_log_set_handler(discard);
        cdio_init();
    });
}

bool cdioImageDriver(const QString& path, int* driver) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    driver_id_t id = DRIVER_UNKNOWN;
    if (suffix == QLatin1String("cue"))
        id = DRIVER_BINCUE;
    else if (suffix == QLatin1String("toc"))
        id = DRIVER_CDRDAO;
    else if (suffix == QLatin1String("nrg"))
        id = DRIVER_NRG;
    if (driver)
        *driver = id;
    return id != DRIVER_UNKNOWN;
}

CdIo_t* openCdioImage(const QString& path) {
    ensureCdioQuiet();
    int driver = DRIVER_UNKNOWN;
    cdioImageDriver(path, &driver);
    if (driver == DRIVER_NRG && !nrgStructureIsSound(path))
        return nullptr;
    if (driver == DRIVER_CDRDAO) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
            return nullptr;
        QString text = QString::fromLocal8Bit(file.readAll());
        const QDir dir = QFileInfo(path).absoluteDir();
        static const QRegularExpression name(QStringLiteral("\\b(FILE|AUDIOFILE|DATAFILE)(\\s+)\"([^\"\\\\]+)\""));
        bool changed = false;
        QString out;
        qsizetype last = 0;
        for (auto it = name.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString file = m.captured(3);
            if (QDir::isAbsolutePath(file))
                continue;
            const QString full = dir.absoluteFilePath(file);
            if (full.contains(QLatin1Char('"')) || full.contains(QLatin1Char('\\')))
                continue;
            out += text.mid(last, m.capturedStart() - last);
            out += m.captured(1) + m.captured(2) + QLatin1Char('"') + full + QLatin1Char('"');
            last = m.capturedEnd();
            changed = true;
        }
        if (changed) {
            out += text.mid(last);
            QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("sonvale-XXXXXX.toc")));
            if (!copy.open() || copy.write(out.toLocal8Bit()) < 0 || !copy.flush())
                return nullptr;
            const QByteArray copyName = QFile::encodeName(copy.fileName());
            return cdio_open(copyName.constData(), DRIVER_CDRDAO);
        }
    }
    const QByteArray name = QFile::encodeName(path);
    return cdio_open(name.constData(), static_cast<driver_id_t>(driver));
}
