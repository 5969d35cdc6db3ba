#include "core/disc/CdioEngine.h"
#include "core/disc/CdioSectorSource.h"

#include "core/files/AppPaths.h"
#include "core/disc/OpenDisc.h"
#include "core/encode/WaveEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cdio/cdio.h>
#include <cdio/mmc.h>
#include <cdio/mmc_ll_cmds.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

driver_id_t imageDriver(const QString& path) {
    int driver = DRIVER_UNKNOWN;
    cdioImageDriver(path, &driver);
    return static_cast<driver_id_t>(driver);
}

// What a cue sheet or cdrdao TOC file names: its data files and, for a cue,
// whether every track has 2352-byte sectors.
struct ImageSheet {
    QStringList files;
    bool allRaw = true;
    int tracks = 0;
};

ImageSheet readSheet(const QString& path) {
    ImageSheet sheet;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("cue") && suffix != QLatin1String("toc"))
        return sheet;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
        return sheet;
    const QDir dir = QFileInfo(path).dir();
    static const QRegularExpression quoted(QStringLiteral("^\\s*(FILE|AUDIOFILE|DATAFILE)\\s+\"([^\"]+)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral("^\\s*FILE\\s+(\\S+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression track(QStringLiteral("^\\s*TRACK\\s+\\S+\\s+(\\S+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const bool cue = suffix == QLatin1String("cue");
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        auto m = quoted.match(line);
        if (!m.hasMatch() && cue)
            m = bare.match(line);
        if (m.hasMatch()) {
            const QString name = m.captured(m.lastCapturedIndex());
            const QString full = QDir::isAbsolutePath(name) ? name : dir.filePath(name);
            if (!sheet.files.contains(full))
                sheet.files << full;
            continue;
        }
        if (cue) {
            const auto t = track.match(line);
            if (t.hasMatch()) {
                ++sheet.tracks;
                const QString mode = t.captured(1).toUpper();
                if (mode != QLatin1String("AUDIO") && !mode.endsWith(QLatin1String("/2352")))
                    sheet.allRaw = false;
            }
        }
    }
    return sheet;
}

QString trimmed(const char* text) { return QString::fromLatin1(text).trimmed(); }

}  // namespace

// ------------------------------------------------------------ job listener

// Called on the job's threads: forwards each report to the engine's thread.
class CdioEngine::JobListener : public ExtractionJob::Listener {
public:
    JobListener(CdioEngine* engine, int generation) : m_engine(engine), m_generation(generation) {}

    void trackProgress(int index, long position) override {
        post([=](CdioEngine* e) {
            auto& s = e->m_events[index];
            s.position = std::max(s.position, position);
        });
    }
    void trackDone(int index) override {
        post([=](CdioEngine* e) { e->m_events[index].done = true; });
    }
    void trackFailed(int index, const QString& reason) override {
        post([=](CdioEngine* e) {
            e->m_events[index].failed = true;
            e->m_events[index].reason = reason;
        });
    }
    void jobEnded() override {
        post([](CdioEngine* e) { e->m_threadsEnded = true; });
    }

private:
    template <typename F>
    void post(F f) {
        CdioEngine* engine = m_engine;
        const int generation = m_generation;
        QMetaObject::invokeMethod(
            engine,
            [engine, generation, f] {
                if (engine->m_generation != generation || !engine->m_job)
                    return;
                f(engine);
                engine->pump();
            },
            Qt::QueuedConnection);
    }

    CdioEngine* m_engine;
    int m_generation;
};

// ------------------------------------------------------------ engine

CdioEngine::CdioEngine(QObject* parent) : ZARivizoX(parent), m_wave(std::make_unique<WaveEncoder>()) {
    ensureCdioQuiet();
}

CdioEngine::~CdioEngine() {
    if (m_job) {
        m_job->cancel();
        m_job->wait();
        m_job.reset();
    }
    closeCurrent();
}

bool CdioEngine::isImageFile(const QString& path) { return imageDriver(path) != DRIVER_UNKNOWN; }

void CdioEngine::enumerate() {
    m_drives.clear();
    m_enumerated = true;

    QSet<QString> seen;
    if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
        for (char** d = devices; *d; ++d) {
            const QString path = QFile::decodeName(*d);
            const QString canonical = QFileInfo(path).canonicalFilePath();
            const QString key = canonical.isEmpty() ? path : canonical;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            Drive drive;
            drive.path = path;
            if (!m_hwinfo.contains(key)) {
                QPair<QString, QString> info;
                if (CdIo_t* p = cdio_open(*d, DRIVER_DEVICE)) {
                    cdio_hwinfo_t hw{};
                    if (cdio_get_hwinfo(p, &hw)) {
                        info.first = trimmed(hw.psz_vendor);
                        info.second = trimmed(hw.psz_model);
                    }
                    cdio_destroy(p);
                }
                m_hwinfo.insert(key, info);
            }
            drive.vendor = m_hwinfo.value(key).first;
            drive.model = m_hwinfo.value(key).second;
            if (drive.vendor.isEmpty() && drive.model.isEmpty())
                drive.model = QStringLiteral("CD drive");
            m_drives.push_back(drive);
        }
        cdio_free_device_list(devices);
    }

    QSet<QString> dirs;
    for (const QString& base : {AppPaths::userDataDir(), AppPaths::installDataDir()}) {
        const QDir dir(QDir(base).filePath(QStringLiteral("images")));
        const QString canonical = dir.canonicalPath();
        if (canonical.isEmpty() || dirs.contains(canonical))
            continue;
        dirs.insert(canonical);
        const QFileInfoList files =
            dir.entryInfoList({QStringLiteral("*.cue"), QStringLiteral("*.toc"), QStringLiteral("*.nrg")},
                              QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& file : files) {
            Drive drive;
            drive.image = true;
            drive.path = file.absoluteFilePath();
            drive.vendor = QStringLiteral("Image");
            drive.model = file.fileName();
            m_drives.push_back(drive);
        }
    }
}

const CdioEngine::Drive* CdioEngine::driveAt(int drive) {
    if (!m_enumerated)
        enumerate();
    if (drive < 0 || drive >= static_cast<int>(m_drives.size()))
        return nullptr;
    return &m_drives[static_cast<size_t>(drive)];
}

int CdioEngine::DriveCount() {
    enumerate();
    return static_cast<int>(m_drives.size());
}

QString CdioEngine::DriveInfoA(int drive) {
    const Drive* d = driveAt(drive);
    if (!d)
        return {};
    return d->image ? QString::number(drive) : d->path;
}

QString CdioEngine::DriveInfoB(int drive) {
    const Drive* d = driveAt(drive);
    return d ? d->vendor : QString();
}

QString CdioEngine::DriveInfoC(int drive) {
    const Drive* d = driveAt(drive);
    return d ? d->model : QString();
}

void CdioEngine::closeCurrent() {
    Stop();
    if (m_cdio) {
        cdio_destroy(m_cdio);
        m_cdio = nullptr;
    }
#ifdef __linux__
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
#endif
    m_toc = DiscToc();
    m_stamps.clear();
    m_imageFiles.clear();
    m_hadDisc = false;
}

bool CdioEngine::SelectDrive(int drive) {
    const Drive* d = driveAt(drive);
    if (!d)
        return false;
    const Drive chosen = *d;
    closeCurrent();
    m_current = chosen;
    readCurrentToc();
    if (!chosen.image)
        m_hadDisc = m_toc.valid;
    return true;
}

bool CdioEngine::SelectImage(const QString& path) {
    const QFileInfo info(path);
    if (!isImageFile(path) || !info.isFile())
        return false;
    closeCurrent();
    Drive drive;
    drive.image = true;
    drive.path = info.absoluteFilePath();
    drive.vendor = QStringLiteral("Image");
    drive.model = info.fileName();
    m_current = drive;
    readCurrentToc();
    return true;
}

QString CdioEngine::CurrentSource() const { return m_current ? m_current->path : QString(); }

bool CdioEngine::trayOpen() const { return m_current && m_current->image && m_trayOpen.value(m_current->path); }

std::vector<CdioEngine::FileStamp> CdioEngine::imageStamps() const {
    std::vector<FileStamp> stamps;
    if (!m_current)
        return stamps;
    QStringList paths{m_current->path};
    paths += m_imageFiles;
    for (const QString& p : paths) {
        const QFileInfo info(p);
        FileStamp s;
        s.path = p;
        s.exists = info.isFile();
        if (s.exists) {
            s.size = info.size();
            s.modified = info.lastModified();
        }
        stamps.push_back(s);
    }
    return stamps;
}

bool CdioEngine::imageLooksComplete() const {
    // Every file the sheet names must be there, and a cue whose tracks all
    // have 2352-byte sectors must have a BIN of whole sectors (a truncated
    // BIN would otherwise read as a shorter last track).
    const ImageSheet sheet = readSheet(m_current->path);
    for (const QString& f : sheet.files)
        if (!QFileInfo(f).isFile())
            return false;
    const bool cue = QFileInfo(m_current->path).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0;
    if (cue) {
        if (sheet.tracks == 0 || sheet.files.isEmpty())
            return false;
        if (sheet.allRaw && sheet.files.size() == 1 && QFileInfo(sheet.files.first()).size() % CDIO_CD_FRAMESIZE_RAW != 0)
            return false;
    }
    return true;
}

void CdioEngine::readCurrentToc() {
    m_toc = DiscToc();
    if (!m_current)
        return;
    if (m_current->image) {
        m_imageFiles = readSheet(m_current->path).files;
        m_stamps = imageStamps();
        if (trayOpen() || !QFileInfo(m_current->path).isFile() || !imageLooksComplete())
            return;
        CdIo_t* p = openCdioImage(m_current->path);
        if (!p)
            return;
        m_toc = readDiscToc(p, false);
        cdio_destroy(p);
        return;
    }
    openPhysical();
    if (m_cdio)
        m_toc = readDiscToc(m_cdio, true);
}

void CdioEngine::refreshImage() {
    if (!m_current || !m_current->image || trayOpen())
        return;
    if (!(imageStamps() == m_stamps))
        readCurrentToc();
}

void CdioEngine::openPhysical() {
    if (m_cdio) {
        cdio_destroy(m_cdio);
        m_cdio = nullptr;
    }
    const QByteArray name = QFile::encodeName(m_current->path);
    m_cdio = cdio_open(name.constData(), DRIVER_DEVICE);
}

int CdioEngine::physicalState() {
#ifdef __linux__
    if (m_fd < 0) {
        const QByteArray name = QFile::encodeName(m_current->path);
        m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (m_fd < 0)
        return 2;
    const int status = ::ioctl(m_fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    if (status < 0 || status == CDS_NO_INFO) {
        // The drive cannot tell: a readable TOC means a disc.
        if (!m_toc.valid)
            readCurrentToc();
        m_hadDisc = m_toc.valid;
        return m_toc.valid ? 4 : 2;
    }
    if (status != CDS_DISC_OK) {
        if (m_hadDisc) {
            m_toc = DiscToc();
            if (m_cdio) {
                cdio_destroy(m_cdio);
                m_cdio = nullptr;
            }
        }
        m_hadDisc = false;
        return 2;
    }
    const bool changed = ::ioctl(m_fd, CDROM_MEDIA_CHANGED, CDSL_CURRENT) > 0;
    if (!m_hadDisc || changed)
        readCurrentToc();
    m_hadDisc = true;
    return 4;
#else
    if (!m_toc.valid)
        readCurrentToc();
    return m_toc.valid ? 4 : 2;
#endif
}

bool CdioEngine::DiscReady() {
    if (!m_current)
        return false;
    if (m_current->image) {
        refreshImage();
        return !trayOpen() && m_toc.valid;
    }
    if (!m_toc.valid && physicalState() == 4 && !m_toc.valid)
        readCurrentToc();
    return m_toc.valid;
}

int CdioEngine::DriveState() {
    if (!m_current)
        return 2;
    if (m_current->image) {
        refreshImage();
        if (trayOpen() || !m_toc.valid) {
            Stop();  // the disc is gone: so is what played from it
            return 2;
        }
    }
    if (const auto playing = playerState())
        return *playing;
    return m_current->image ? 4 : physicalState();
}

int CdioEngine::MaxSpeed() {
    if (!m_current || m_current->image)
        return 0;
    if (!m_cdio)
        openPhysical();
    if (!m_cdio)
        return 0;
    // MMC capabilities page (2Ah): maximum read speed in kB/s at bytes 8-9.
    uint8_t buf[256] = {};
    if (mmc_mode_sense_10(m_cdio, buf, sizeof buf, CDIO_MMC_CAPABILITIES_PAGE) != DRIVER_OP_SUCCESS)
        return 0;
    const int blockDescriptor = (buf[6] << 8) | buf[7];
    const int offset = 8 + blockDescriptor;
    if (offset + 10 > static_cast<int>(sizeof buf) || (buf[offset] & 0x3f) != CDIO_MMC_CAPABILITIES_PAGE)
        return 0;
    const int kbps = (buf[offset + 8] << 8) | buf[offset + 9];
    return (kbps + 88) / 176;
}

void CdioEngine::SetSpeed(int factor) {
    if (!m_current || m_current->image || factor < 0)
        return;
    if (!m_cdio)
        openPhysical();
    if (m_cdio)
        cdio_set_speed(m_cdio, factor);
}

void CdioEngine::Eject() {
    if (!m_current)
        return;
    if (m_current->image) {
        Stop();
        m_trayOpen[m_current->path] = true;
        m_toc = DiscToc();
        return;
    }
    const Drive drive = *m_current;
    closeCurrent();
    m_current = drive;
    const QByteArray name = QFile::encodeName(drive.path);
    cdio_eject_media_drive(name.constData());
}

void CdioEngine::CloseTray() {
    if (!m_current)
        return;
    if (m_current->image) {
        m_trayOpen.remove(m_current->path);
        readCurrentToc();
        return;
    }
    const QByteArray name = QFile::encodeName(m_current->path);
    driver_id_t driver = DRIVER_DEVICE;
    cdio_close_tray(name.constData(), &driver);
}

// ------------------------------------------------------------ contents

const DiscToc::Track* CdioEngine::trackAt(int track) const {
    if (!m_toc.valid || track < 1 || track > static_cast<int>(m_toc.tracks.size()))
        return nullptr;
    return &m_toc.tracks[static_cast<size_t>(track - 1)];
}

QString CdioEngine::DiscId() { return m_toc.valid ? m_toc.discId : QString(); }

int CdioEngine::TrackCount() { return m_toc.valid ? static_cast<int>(m_toc.tracks.size()) : 0; }

long CdioEngine::TrackStart(int track) {
    const auto* t = trackAt(track);
    return t ? t->start : 0;
}

long CdioEngine::TrackLength(int track) {
    const auto* t = trackAt(track);
    return t ? t->length : 0;
}

bool CdioEngine::IsAudioTrack(int track) {
    const auto* t = trackAt(track);
    return t && t->audio;
}

QString CdioEngine::FormatPosition(long frames) { return formatCdPosition(frames); }

// ------------------------------------------------------------ playback

// Track 0 (no row chosen) plays the first track; a data track plays nothing.
void CdioEngine::PlayTrack(int track) {
    if (!m_toc.valid)
        return;
    if (track < 1)
        track = 1;
    const DiscToc::Track* t = trackAt(track);
    if (!t || !IsAudioTrack(track))
        return;
    PlayRange(TrackStart(track), TrackStart(track) + TrackLength(track));
}

void CdioEngine::PlayRange(long from, long to) {
    if (!m_current || !m_toc.valid || to <= from)
        return;
    auto source = openCdioSectorSource(m_current->path);
    if (!source)
        return;
    if (!m_player)
        m_player = std::make_unique<DiscPlayer>();
    m_player->play(std::move(source), from, to);
}

void CdioEngine::Pause() {
    if (m_player)
        m_player->pause();
}

void CdioEngine::Resume() {
    if (m_player)
        m_player->resume();
}

void CdioEngine::Stop() {
    if (m_player)
        m_player->stop();
}

std::optional<int> CdioEngine::playerState() const {
    if (!m_player)
        return std::nullopt;
    switch (m_player->state()) {
    case DiscPlayer::State::Playing: return 0;
    case DiscPlayer::State::Paused: return 1;
    default: return std::nullopt;
    }
}

long CdioEngine::PlayPosition() { return playerState() ? m_player->position() : 0; }

int CdioEngine::PlayingTrack() {
    if (!playerState())
        return 0;
    const long position = m_player->position();
    for (int track = TrackCount(); track >= 1; --track)
        if (position >= TrackStart(track))
            return track;
    return 0;
}

// ------------------------------------------------------------ extraction

void CdioEngine::AttachEncoder(EncoderObject* encoder) { m_encoder = encoder; }
void CdioEngine::setEncodeEnabled(bool on) { m_encodeEnabled = on; }
bool CdioEngine::EncodeEnabled() const { return m_encodeEnabled; }

void CdioEngine::setJitterMode(int mode) {
    if (mode >= 0 && mode <= 2)
        m_jitterMode = mode;
}

int CdioEngine::JitterMode() const { return m_jitterMode; }

void CdioEngine::ClearQueue() { m_queue.clear(); }

bool CdioEngine::QueueTrack(int track, const QString& path, int tag) {
    TrackTags tags;
    tags.title = QFileInfo(path).completeBaseName();
    tags.trackNumber = track;
    tags.trackTotal = TrackCount();
    return QueueTrack(track, path, tag, tags);
}

bool CdioEngine::QueueTrack(int track, const QString& path, int tag, const TrackTags& tags) {
    const auto* t = trackAt(track);
    if (!t || !t->audio || path.isEmpty() || !m_current || trayOpen())
        return false;
    ExtractionItem item;
    item.track = track;
    item.path = path;
    item.tag = tag;
    item.tags = tags;
    if (item.tags.trackNumber <= 0)
        item.tags.trackNumber = track;
    item.first = t->start;
    item.end = t->start + t->length;
    m_queue.push_back(item);
    return true;
}

bool CdioEngine::StartExtraction() {
    if (m_job || m_queue.empty() || !m_current)
        return false;
    EncoderObject* encoder = m_encodeEnabled ? m_encoder : m_wave.get();
    if (!encoder)
        return false;

    ExtractionJob::Settings settings;
    settings.source = m_current->path;
    settings.image = m_current->image;
    settings.jitterMode = m_jitterMode;
    settings.encoder = encoder;
    settings.encoderThreads = m_encoderThreads;
    settings.bufferBytes = m_readAheadBytes;

    ++m_generation;
    m_events.assign(m_queue.size(), TrackEventState());
    for (size_t i = 0; i < m_queue.size(); ++i)
        m_events[i].position = m_queue[i].first;
    m_current_index = 0;
    m_startedSent = false;
    m_threadsEnded = false;
    m_listener = std::make_unique<JobListener>(this, m_generation);
    m_job = std::make_unique<ExtractionJob>(settings, std::move(m_queue), m_listener.get());
    m_queue.clear();
    m_job->start();
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation] {
            if (m_generation == generation && m_job)
                pump();
        },
        Qt::QueuedConnection);
    return true;
}

void CdioEngine::CancelExtraction() {
    if (m_job)
        m_job->cancel();
}

// Raises the events that the reports received so far allow, in queue order.
// Re-entrant calls (an event handler that processes pending events) only ask
// the running pump for one more round.
void CdioEngine::pump() {
    if (m_pumping) {
        m_pumpAgain = true;
        return;
    }
    m_pumping = true;
    QPointer<CdioEngine> self(this);
    do {
        m_pumpAgain = false;
        if (!m_job)
            break;
        const int generation = m_generation;
        auto stale = [&] { return !self || m_generation != generation || !m_job; };
        if (!m_startedSent) {
            m_startedSent = true;
            emit ExtractionStarted();
            if (stale())
                break;
        }
        const auto& items = m_job->items();
        while (m_current_index < static_cast<int>(items.size())) {
            const ExtractionItem& item = items[static_cast<size_t>(m_current_index)];
            TrackEventState& s = m_events[static_cast<size_t>(m_current_index)];
            if (!s.startedSent) {
                s.startedSent = true;
                emit TrackStarted(item.path, item.first, item.end, item.tag);
                if (stale())
                    break;
            }
            if (s.failed) {
                ++m_current_index;
                emit TrackFailed(item.tag, item.path, s.reason);
                if (stale())
                    break;
                continue;
            }
            if (s.position > s.reported && (s.position > item.first || s.done)) {
                s.reported = s.position;
                emit ExtractionStatus(7, s.position);
                if (stale())
                    break;
            }
            if (s.done && s.reported >= s.position) {
                ++m_current_index;
                emit TrackFinished();
                if (stale())
                    break;
                continue;
            }
            break;
        }
        if (stale())
            break;
        if (m_threadsEnded)
            finishJob();
    } while (self && m_pumpAgain);
    if (self)
        m_pumping = false;
}

void CdioEngine::finishJob() {
    m_job->wait();
    const auto& items = m_job->items();
    const int count = static_cast<int>(items.size());
    const bool interrupted = m_current_index < count;
    long position = 0;
    if (interrupted) {
        position = m_events[static_cast<size_t>(m_current_index)].position;
        // Files of tracks that are not reported finished do not stay behind.
        for (int i = m_current_index; i < count; ++i)
            if (m_events[static_cast<size_t>(i)].done)
                QFile::remove(items[static_cast<size_t>(i)].path);
    }
    m_job.reset();
    m_listener.reset();
    m_events.clear();
    ++m_generation;
    QPointer<CdioEngine> self(this);
    if (interrupted) {
        emit ExtractionStatus(14, position);
        if (!self || m_job)
            return;
    }
    emit ExtractionFinished();
}
