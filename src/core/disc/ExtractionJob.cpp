#include "core/disc/ExtractionJob.h"

#include "core/disc/OpenDisc.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstring>

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

namespace {

constexpr int kSectorBytes = CDIO_CD_FRAMESIZE_RAW;     // 2352
constexpr int kSectorSamples = kSectorBytes / 2;        // int16 samples
constexpr int kChunkSectors = 75;                       // one second a chunk
constexpr int kMaxDirectRead = 25;                      // cdio_cddap_read's limit
constexpr int kFailAfterBadSectors = 75;                // consecutive unreadable sectors

// paranoia's callback carries no user data: each reader thread keeps its
// state for the sector being read here.
//
// paranoia can spend a very long time on one sector (a scratched disc) and,
// on data that never reads the same twice, never finish it at all. The
// callback is the only place that runs meanwhile, so it is where a read is
// abandoned: on cancel, or when an image (where re-reading cannot help)
// keeps paranoia busy far beyond any sound sector. It leaves paranoia with a
// longjmp back to guardedParanoiaRead; only C frames (libcdio-paranoia) lie
// between. The callback runs between paranoia's steps, never inside a list
// update, so the object can still be freed; it is not read through again.
struct ReadGuard {
    std::jmp_buf env;
    bool armed = false;
    long callbacks = 0;
    long limit = 0;  // 0: no limit
    int readErrors = 0;
    const std::atomic<bool>* cancel = nullptr;
};
thread_local ReadGuard t_guard;

constexpr long kImageCallbackLimit = 2000;  // a sound image sector needs a handful

void paranoiaCallback(long /*inpos*/, paranoia_cb_mode_t mode) {
    ReadGuard& g = t_guard;
    if (mode == PARANOIA_CB_READERR)
        ++g.readErrors;
    ++g.callbacks;
    if (g.armed && ((g.cancel && g.cancel->load()) || (g.limit > 0 && g.callbacks > g.limit))) {
        g.armed = false;
        std::longjmp(g.env, 1);
    }
}

// One sector through paranoia; nullptr and *abandoned when the read was
// given up (see ReadGuard). No C++ object with a destructor lives here.
int16_t* guardedParanoiaRead(cdrom_paranoia_t* p, int retries, long limit, const std::atomic<bool>* cancel,
                             bool* abandoned) {
    ReadGuard& g = t_guard;
    g.callbacks = 0;
    g.readErrors = 0;
    g.limit = limit;
    g.cancel = cancel;
    *abandoned = false;
    if (setjmp(g.env) != 0) {
        *abandoned = true;
        return nullptr;
    }
    g.armed = true;
    int16_t* data = cdio_paranoia_read_limited(p, paranoiaCallback, retries);
    g.armed = false;
    return data;
}

int paranoiaFlags(int jitterMode) {
    switch (jitterMode) {
    case 1:
        return PARANOIA_MODE_OVERLAP | PARANOIA_MODE_VERIFY;
    case 2:
        return PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP;
    default:
        return PARANOIA_MODE_DISABLE;
    }
}

}  // namespace

struct ReaderState {
    CdIo_t* cdio = nullptr;
    cdrom_drive_t* drive = nullptr;
    cdrom_paranoia_t* paranoia = nullptr;
    int retries = 20;

    ~ReaderState() {
        if (paranoia)
            cdio_paranoia_free(paranoia);
        if (drive)
            cdio_cddap_close_no_free_cdio(drive);
        if (cdio)
            cdio_destroy(cdio);
    }
};

ExtractionJob::ExtractionJob(Settings settings, std::vector<ExtractionItem> items, Listener* listener)
    : m_settings(std::move(settings)), m_items(std::move(items)), m_listener(listener), m_buffers(m_items.size()) {
    m_settings.encoderThreads = std::clamp(m_settings.encoderThreads, 1, 8);
    m_settings.bufferBytes = std::max<std::size_t>(m_settings.bufferBytes, 4 * kChunkSectors * kSectorBytes);
}

ExtractionJob::~ExtractionJob() {
    cancel();
    wait();
}

void ExtractionJob::start() {
    const int encoders = std::min<int>(m_settings.encoderThreads, std::max<int>(1, static_cast<int>(m_items.size())));
    m_running = 1 + encoders;
    m_threads.emplace_back(&ExtractionJob::readerMain, this);
    for (int i = 0; i < encoders; ++i)
        m_threads.emplace_back(&ExtractionJob::encoderMain, this);
}

void ExtractionJob::cancel() {
    m_cancel = true;
    std::lock_guard lock(m_mutex);
    m_dataCv.notify_all();
    m_spaceCv.notify_all();
    m_pathCv.notify_all();
}

void ExtractionJob::wait() {
    for (auto& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

void ExtractionJob::threadExit() {
    if (--m_running == 0)
        m_listener->jobEnded();
}

void ExtractionJob::failAllFrom(int index, const QString& reason) {
    std::lock_guard lock(m_mutex);
    for (size_t i = static_cast<size_t>(index); i < m_buffers.size(); ++i) {
        if (!m_buffers[i].readDone) {
            m_buffers[i].readFailed = true;
            m_buffers[i].readError = reason;
        }
    }
    m_dataCv.notify_all();
}

// ---------------------------------------------------------------- reader

void ExtractionJob::readerMain() {
    ensureCdioQuiet();
    ReaderState rs;
    const QByteArray source = QFile::encodeName(m_settings.source);
    rs.cdio = m_settings.image ? openCdioImage(m_settings.source) : cdio_open(source.constData(), DRIVER_DEVICE);
    if (rs.cdio)
        rs.drive = cdio_cddap_identify_cdio(rs.cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (rs.drive) {
        cdio_cddap_verbose_set(rs.drive, CDDA_MESSAGE_FORGETIT, CDDA_MESSAGE_FORGETIT);
        // An image holds little-endian PCM; guessing the byte order from the
        // audio (what paranoia does for drives) can be fooled by noise.
        if (m_settings.image)
            rs.drive->bigendianp = 0;
        if (cdio_cddap_open(rs.drive) != 0) {
            cdio_cddap_close_no_free_cdio(rs.drive);
            rs.drive = nullptr;
        }
    }
    if (!rs.drive) {
        failAllFrom(0, QStringLiteral("cannot read the disc in \"%1\"").arg(m_settings.source));
        threadExit();
        return;
    }
    // The disc must still be the one the tracks were queued from: a track
    // whose start moved or whose end is past the disc's end now (an image
    // that changed or was cut short, another disc) is not read.
    {
        const track_t tracks = cdio_cddap_tracks(rs.drive);
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const ExtractionItem& item = m_items[i];
            const bool same = item.track >= 1 && item.track <= tracks &&
                              cdio_cddap_track_audiop(rs.drive, static_cast<track_t>(item.track)) == 1 &&
                              cdio_cddap_track_firstsector(rs.drive, static_cast<track_t>(item.track)) == item.first &&
                              item.end - 1 <= cdio_cddap_track_lastsector(rs.drive, static_cast<track_t>(item.track));
            if (!same) {
                m_buffers[i].readFailed = true;
                m_buffers[i].readError =
                    QStringLiteral("track %1 of \"%2\" is no longer on the disc").arg(item.track).arg(m_settings.source);
            }
        }
        m_dataCv.notify_all();
    }
    rs.retries = m_settings.image ? 3 : 20;
    if (m_settings.jitterMode != 0) {
        rs.paranoia = cdio_paranoia_init(rs.drive);
        if (rs.paranoia)
            cdio_paranoia_modeset(rs.paranoia, paranoiaFlags(m_settings.jitterMode));
    }

    for (int i = 0; i < static_cast<int>(m_items.size()) && !m_cancel; ++i) {
        {
            std::lock_guard lock(m_mutex);
            if (m_buffers[i].discard || m_buffers[i].readFailed)
                continue;
        }
        readTrack(i, rs);
    }
    {
        std::lock_guard lock(m_mutex);
        m_dataCv.notify_all();
    }
    threadExit();
}

bool ExtractionJob::pushChunk(int index, Chunk&& chunk) {
    const std::size_t bytes = chunk.pcm.size() * sizeof(int16_t);
    std::unique_lock lock(m_mutex);
    m_spaceCv.wait(lock, [&] {
        return m_cancel || m_buffers[index].discard || m_buffered == 0 ||
               m_buffered + bytes <= m_settings.bufferBytes;
    });
    if (m_cancel || m_buffers[index].discard)
        return false;
    m_buffered += bytes;
    m_buffers[index].chunks.push_back(std::move(chunk));
    m_dataCv.notify_all();
    return true;
}

bool ExtractionJob::readTrack(int index, ReaderState& rs) {
    const ExtractionItem& item = m_items[index];
    auto fail = [&](long sector) {
        std::lock_guard lock(m_mutex);
        m_buffers[index].readFailed = true;
        m_buffers[index].readError =
            QStringLiteral("read error at sector %1 of track %2 in \"%3\"").arg(sector).arg(item.track).arg(m_settings.source);
        m_dataCv.notify_all();
        return false;
    };

    if (rs.paranoia)
        cdio_paranoia_seek(rs.paranoia, item.first, SEEK_SET);

    long sector = item.first;
    int badRun = 0;
    while (sector < item.end) {
        if (m_cancel)
            return false;
        const long count = std::min<long>(kChunkSectors, item.end - sector);
        Chunk chunk;
        chunk.pcm.resize(static_cast<size_t>(count) * kSectorSamples);
        int16_t* out = chunk.pcm.data();
        long done = 0;
        while (done < count) {
            if (m_cancel)
                return false;
            if (!rs.paranoia) {
                const long want = std::min<long>(kMaxDirectRead, count - done);
                long got = -1;
                for (int attempt = 0; attempt <= rs.retries && got <= 0 && !m_cancel; ++attempt)
                    got = cdio_cddap_read(rs.drive, out + done * kSectorSamples, sector + done, want);
                if (got <= 0)
                    return fail(sector + done);
                done += std::min(got, want);
            } else {
                bool abandoned = false;
                int16_t* data = guardedParanoiaRead(rs.paranoia, rs.retries, m_settings.image ? kImageCallbackLimit : 0,
                                                    &m_cancel, &abandoned);
                if (abandoned) {
                    // Never read through that paranoia object again; the
                    // next track gets a fresh one.
                    cdio_paranoia_free(rs.paranoia);
                    rs.paranoia = cdio_paranoia_init(rs.drive);
                    if (rs.paranoia)
                        cdio_paranoia_modeset(rs.paranoia, paranoiaFlags(m_settings.jitterMode));
                    if (m_cancel)
                        return false;
                    return fail(sector + done);
                }
                if (!data)
                    return fail(sector + done);
                badRun = t_guard.readErrors > 0 ? badRun + 1 : 0;
                if (badRun >= kFailAfterBadSectors)
                    return fail(sector + done);
                std::memcpy(out + done * kSectorSamples, data, kSectorBytes);
                ++done;
            }
        }
        sector += count;
        chunk.endSector = sector;
        if (!pushChunk(index, std::move(chunk)))
            return false;
    }
    std::lock_guard lock(m_mutex);
    m_buffers[index].readDone = true;
    m_dataCv.notify_all();
    return true;
}

// ---------------------------------------------------------------- encoders

void ExtractionJob::encoderMain() {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        int index;
        {
            std::unique_lock lock(m_mutex);
            if (m_cancel || m_nextToEncode >= static_cast<int>(m_items.size()))
                break;
            index = m_nextToEncode++;
            // Two queued tracks with one output path are written one after the
            // other, never at once.
            m_pathCv.wait(lock, [&] {
                return m_cancel || std::find(m_activePaths.begin(), m_activePaths.end(), m_items[index].path) ==
                                       m_activePaths.end();
            });
            if (m_cancel)
                break;
            m_activePaths.push_back(m_items[index].path);
        }
        const ExtractionItem& item = m_items[index];
        TrackBuffer& buffer = m_buffers[index];
        struct PathRelease {
            ExtractionJob* job;
            const QString& path;
            ~PathRelease() {
                std::lock_guard lock(job->m_mutex);
                job->m_activePaths.erase(std::find(job->m_activePaths.begin(), job->m_activePaths.end(), path));
                job->m_pathCv.notify_all();
            }
        } pathRelease{this, item.path};

        auto giveUp = [&](const QString& reason) {
            {
                std::lock_guard lock(m_mutex);
                buffer.discard = true;
                for (const Chunk& c : buffer.chunks)
                    m_buffered -= c.pcm.size() * sizeof(int16_t);
                buffer.chunks.clear();
                m_spaceCv.notify_all();
            }
            m_listener->trackFailed(index, reason);
        };

        QString readFailure;
        {
            std::lock_guard lock(m_mutex);
            if (buffer.readFailed && buffer.chunks.empty()) {
                readFailure = buffer.readError;
                buffer.discard = true;
            }
        }
        if (!readFailure.isEmpty()) {
            m_listener->trackFailed(index, readFailure);
            continue;
        }

        std::unique_ptr<EncoderSession> session;
        try {
            std::lock_guard lock(m_openMutex);
            session = m_settings.encoder->open(item.path, item.tags);
            if (!session)
                throw EncoderError(QStringLiteral("cannot create \"%1\"").arg(item.path).toStdString());
        } catch (const std::exception& e) {
            giveUp(QString::fromStdString(e.what()));
            continue;
        }

        const long length = std::max(1L, item.end - item.first);
        long lastPosted = item.first;
        auto lastPostTime = Clock::now();
        bool ok = true;
        QString failure;
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(m_mutex);
                m_dataCv.wait(lock, [&] {
                    return m_cancel || !buffer.chunks.empty() || buffer.readDone || buffer.readFailed;
                });
                if (m_cancel) {
                    ok = false;
                    break;
                }
                if (buffer.chunks.empty()) {
                    if (buffer.readFailed) {
                        ok = false;
                        failure = buffer.readError;
                    }
                    break;  // read done (or failed) and everything written
                }
                chunk = std::move(buffer.chunks.front());
                buffer.chunks.pop_front();
                m_buffered -= chunk.pcm.size() * sizeof(int16_t);
                m_spaceCv.notify_all();
            }
            try {
                session->write(chunk.pcm.data(), chunk.pcm.size() / 2);
            } catch (const std::exception& e) {
                ok = false;
                failure = QString::fromStdString(e.what());
                break;
            }
            // Progress about every 1% of the track, or 100 ms at the latest.
            const auto now = Clock::now();
            if (chunk.endSector < item.end &&
                ((chunk.endSector - lastPosted) * 100 >= length || now - lastPostTime >= std::chrono::milliseconds(100))) {
                m_listener->trackProgress(index, chunk.endSector);
                lastPosted = chunk.endSector;
                lastPostTime = now;
            }
        }

        if (ok) {
            try {
                session->finish();
            } catch (const std::exception& e) {
                ok = false;
                failure = QString::fromStdString(e.what());
            }
        }
        if (ok) {
            session.reset();
            m_listener->trackProgress(index, item.end);
            m_listener->trackDone(index);
            continue;
        }
        session.reset();  // an unfinished session removes its partial file
        if (m_cancel)
            break;
        if (QFileInfo::exists(item.path))
            QFile::remove(item.path);  // a file that failed to finish is no good either
        giveUp(failure);
    }
    {
        std::lock_guard lock(m_mutex);
        m_spaceCv.notify_all();
    }
    threadExit();
}
