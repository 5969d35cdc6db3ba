#include "core/convert/SoxVoxFile.h"

#include <QFile>
#include <mutex>
#include <sox.h>
#include <vector>

namespace {

constexpr double kVoxRate = 8000;

// libsox's set-up and its format table are shared by the whole process.
std::mutex& soxLock() {
    static std::mutex lock;
    return lock;
}

bool soxReady() {
    static const bool ready = [] {
        sox_get_globals()->verbosity = 0;
        return sox_init() == SOX_SUCCESS;
    }();
    return ready;
}

}  // namespace

SoxVoxFile::~SoxVoxFile() { abort(); }

bool SoxVoxFile::open(const QString& path, QString* error) {
    std::lock_guard<std::mutex> guard(soxLock());
    if (!soxReady()) {
        *error = QStringLiteral("libsox cannot be initialised");
        return false;
    }
    sox_signalinfo_t signal{};
    signal.rate = kVoxRate;
    signal.channels = 1;
    signal.precision = 16;
    sox_encodinginfo_t encoding{};
    sox_init_encodinginfo(&encoding);
    encoding.encoding = SOX_ENCODING_OKI_ADPCM;
    encoding.bits_per_sample = 4;
    file_ = sox_open_write(QFile::encodeName(path).constData(), &signal, &encoding, "vox", nullptr, nullptr);
    if (!file_) {
        *error = QStringLiteral("libsox cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool SoxVoxFile::write(const int16_t* samples, qint64 count, QString* error) {
    std::vector<sox_sample_t> wide(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i)
        wide[static_cast<std::size_t>(i)] = sox_sample_t(samples[i]) * 65536;
    if (sox_write(file_, wide.data(), wide.size()) != wide.size()) {
        *error = QStringLiteral("writing the VOX file failed: %1").arg(QString::fromLocal8Bit(file_->sox_errstr));
        return false;
    }
    return true;
}

bool SoxVoxFile::finish(QString* error) {
    std::lock_guard<std::mutex> guard(soxLock());
    const int result = sox_close(file_);
    file_ = nullptr;
    if (result != SOX_SUCCESS) {
        *error = QStringLiteral("closing the VOX file failed");
        return false;
    }
    return true;
}

void SoxVoxFile::abort() {
    if (!file_)
        return;
    std::lock_guard<std::mutex> guard(soxLock());
    sox_close(file_);
    file_ = nullptr;
}
