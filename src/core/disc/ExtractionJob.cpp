#include "core/disc/ExtractionJob.h"

#include "core/disc/OpenDisc.h"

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

int paranoiaFlags(JitterCorrection jitterMode) {
    switch (jitterMode) {
    case JitterCorrection::OnReadError:
        return PARANOIA_MODE_OVERLAP | PARANOIA_MODE_VERIFY;
    case JitterCorrection::Always:
        return PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP;
    case JitterCorrection::Never:
        break;
    }
    return PARANOIA_MODE_DISABLE;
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
    : settings_(std::move(settings)),
      items_(std::move(items)),
      listener_(listener),
      buffers_(items_.size()),
      writtenPaths_(items_.size()) {
    settings_.encoderThreads = std::clamp(settings_.encoderThreads, 1, 8);
    settings_.bufferBytes = std::max<std::size_t>(settings_.bufferBytes, 4 * kChunkSectors * kSectorBytes);
}

ExtractionJob::~ExtractionJob() {
    cancel();
    wait();
}

void ExtractionJob::start() {
    const int encoders = std::min<int>(settings_.encoderThreads, std::max<int>(1, static_cast<int>(items_.size())));
    running_ = 1 + encoders;
    threads_.emplace_back(&ExtractionJob::readerMain, this);
    for (int i = 0; i < encoders; ++i)
        threads_.emplace_back(&ExtractionJob::encoderMain, this);
}

void ExtractionJob::cancel() {
    cancel_ = true;
    std::lock_guard lock(mutex_);
    dataCv_.notify_all();
    spaceCv_.notify_all();
    pathCv_.notify_all();
}

void ExtractionJob::wait() {
    for (auto& t : threads_)
        if (t.joinable())
            t.join();
    threads_.clear();
}

void ExtractionJob::threadExit() {
    if (--running_ == 0)
        listener_->jobEnded();
}

void ExtractionJob::failAllFrom(int index, const QString& reason) {
    std::lock_guard lock(mutex_);
    for (size_t i = static_cast<size_t>(index); i < buffers_.size(); ++i) {
        if (!buffers_[i].readDone) {
            buffers_[i].readFailed = true;
            buffers_[i].readError = reason;
        }
    }
    dataCv_.notify_all();
}

// ---------------------------------------------------------------- reader

// The reader thread: opens the disc for itself, then reads the queued tracks
// in queue order.
void ExtractionJob::readerMain() {
    ReaderState rs;
    if (!openReader(rs)) {
        failAllFrom(0, QStringLiteral("cannot read the disc in \"%1\"").arg(settings_.source));
        threadExit();
        return;
    }
    failTracksNoLongerOnDisc(rs);
    rs.retries = settings_.image ? 3 : 20;
    if (settings_.jitterMode != JitterCorrection::Never) {
        rs.paranoia = cdio_paranoia_init(rs.drive);
        if (rs.paranoia)
            cdio_paranoia_modeset(rs.paranoia, paranoiaFlags(settings_.jitterMode));
    }

    for (int i = 0; i < static_cast<int>(items_.size()) && !cancel_; ++i) {
        {
            std::lock_guard lock(mutex_);
            if (buffers_[i].discard || buffers_[i].readFailed)
                continue;
        }
        readTrack(i, rs);
    }
    {
        std::lock_guard lock(mutex_);
        dataCv_.notify_all();
    }
    threadExit();
}

// The disc through libcdio-paranoia's reader; false when it cannot be read.
bool ExtractionJob::openReader(ReaderState& rs) {
    rs.cdio = openDisc(settings_.source);
    if (!rs.cdio)
        return false;
    rs.drive = cdio_cddap_identify_cdio(rs.cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!rs.drive)
        return false;
    cdio_cddap_verbose_set(rs.drive, CDDA_MESSAGE_FORGETIT, CDDA_MESSAGE_FORGETIT);
    // An image holds little-endian PCM; guessing the byte order from the
    // audio (what paranoia does for drives) can be fooled by noise.
    if (settings_.image)
        rs.drive->bigendianp = 0;
    if (cdio_cddap_open(rs.drive) != 0) {
        cdio_cddap_close_no_free_cdio(rs.drive);
        rs.drive = nullptr;
        return false;
    }
    return true;
}

// The disc must still be the one the tracks were queued from: a track whose
// start moved or whose end is past the disc's end now (an image that changed
// or was cut short, another disc) is not read.
void ExtractionJob::failTracksNoLongerOnDisc(ReaderState& rs) {
    const track_t tracks = cdio_cddap_tracks(rs.drive);
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < items_.size(); ++i) {
        const ExtractionItem& item = items_[i];
        const auto track = static_cast<track_t>(item.track);
        const bool same = item.track >= 1 && item.track <= tracks && cdio_cddap_track_audiop(rs.drive, track) == 1 &&
                          cdio_cddap_track_firstsector(rs.drive, track) == item.first &&
                          item.end - 1 <= cdio_cddap_track_lastsector(rs.drive, track);
        if (!same) {
            buffers_[i].readFailed = true;
            buffers_[i].readError =
                QStringLiteral("track %1 of \"%2\" is no longer on the disc").arg(item.track).arg(settings_.source);
        }
    }
    dataCv_.notify_all();
}

bool ExtractionJob::pushChunk(int index, Chunk&& chunk) {
    const std::size_t bytes = chunk.pcm.size() * sizeof(int16_t);
    std::unique_lock lock(mutex_);
    spaceCv_.wait(lock, [&] {
        return cancel_ || buffers_[index].discard || buffered_ == 0 ||
               buffered_ + bytes <= settings_.bufferBytes;
    });
    if (cancel_ || buffers_[index].discard)
        return false;
    buffered_ += bytes;
    buffers_[index].chunks.push_back(std::move(chunk));
    dataCv_.notify_all();
    return true;
}

bool ExtractionJob::readTrack(int index, ReaderState& rs) {
    const ExtractionItem& item = items_[index];
    auto fail = [&](long sector) {
        std::lock_guard lock(mutex_);
        buffers_[index].readFailed = true;
        buffers_[index].readError =
            QStringLiteral("read error at sector %1 of track %2 in \"%3\"").arg(sector).arg(item.track).arg(settings_.source);
        dataCv_.notify_all();
        return false;
    };

    if (rs.paranoia)
        cdio_paranoia_seek(rs.paranoia, item.first, SEEK_SET);

    long sector = item.first;
    int badRun = 0;
    while (sector < item.end) {
        if (cancel_)
            return false;
        const long count = std::min<long>(kChunkSectors, item.end - sector);
        Chunk chunk;
        chunk.pcm.resize(static_cast<size_t>(count) * kSectorSamples);
        int16_t* out = chunk.pcm.data();
        long done = 0;
        while (done < count) {
            if (cancel_)
                return false;
            if (!rs.paranoia) {
                const long want = std::min<long>(kMaxDirectRead, count - done);
                long got = -1;
                for (int attempt = 0; attempt <= rs.retries && got <= 0 && !cancel_; ++attempt)
                    got = cdio_cddap_read(rs.drive, out + done * kSectorSamples, sector + done, want);
                if (got <= 0)
                    return fail(sector + done);
                done += std::min(got, want);
            } else {
                bool abandoned = false;
                int16_t* data = guardedParanoiaRead(rs.paranoia, rs.retries, settings_.image ? kImageCallbackLimit : 0,
                                                    &cancel_, &abandoned);
                if (abandoned) {
                    // Never read through that paranoia object again; the
                    // next track gets a fresh one.
                    cdio_paranoia_free(rs.paranoia);
                    rs.paranoia = cdio_paranoia_init(rs.drive);
                    if (rs.paranoia)
                        cdio_paranoia_modeset(rs.paranoia, paranoiaFlags(settings_.jitterMode));
                    if (cancel_)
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
    std::lock_guard lock(mutex_);
    buffers_[index].readDone = true;
    dataCv_.notify_all();
    return true;
}

// ---------------------------------------------------------------- encoders

// Each encoder thread takes the next track in queue order and writes its
// file, until no track is left or the job is cancelled.
void ExtractionJob::encoderMain() {
    for (int index = takeNextTrack(); index >= 0; index = takeNextTrack())
        encodeTrack(index);
    {
        std::lock_guard lock(mutex_);
        spaceCv_.notify_all();
    }
    threadExit();
}

// The next track to encode, once no other encoder writes to its path (two
// queued tracks with one output path are written one after the other, never
// at once); -1 when none is left or the job is cancelled.
int ExtractionJob::takeNextTrack() {
    std::unique_lock lock(mutex_);
    if (cancel_ || nextToEncode_ >= static_cast<int>(items_.size()))
        return -1;
    const int index = nextToEncode_++;
    pathCv_.wait(lock, [&] {
        return cancel_ ||
               std::find(activePaths_.begin(), activePaths_.end(), items_[index].path) == activePaths_.end();
    });
    if (cancel_)
        return -1;
    activePaths_.push_back(items_[index].path);
    return index;
}

// Writes one track's file from its buffered PCM: a track that could not be
// read is reported, a file that cannot be made or written is removed (it
// never had its final name) and reported, a finished file is reported done.
void ExtractionJob::encodeTrack(int index) {
    const ExtractionItem& item = items_[index];
    TrackBuffer& buffer = buffers_[index];
    struct PathRelease {
        ExtractionJob* job;
        const QString& path;
        ~PathRelease() {
            std::lock_guard lock(job->mutex_);
            job->activePaths_.erase(std::find(job->activePaths_.begin(), job->activePaths_.end(), path));
            job->pathCv_.notify_all();
        }
    } pathRelease{this, item.path};

    QString readFailure;
    {
        std::lock_guard lock(mutex_);
        if (buffer.readFailed && buffer.chunks.empty()) {
            readFailure = buffer.readError;
            buffer.discard = true;
        }
    }
    if (!readFailure.isEmpty()) {
        listener_->trackFailed(index, readFailure);
        return;
    }

    std::unique_ptr<EncoderSession> session = openSession(index);
    if (!session)
        return;
    QString failure;
    bool ok = copyChunks(index, *session, failure);
    if (ok) {
        try {
            session->finish();
        } catch (const std::exception& e) {
            ok = false;
            failure = QString::fromStdString(e.what());
        }
    }
    if (ok) {
        std::lock_guard lock(mutex_);
        writtenPaths_[std::size_t(index)] = session->writtenPath();
    }
    session.reset();  // an unfinished session removes its partial file
    if (ok) {
        listener_->trackProgress(index, item.end);
        listener_->trackDone(index);
        return;
    }
    if (cancel_)
        return;
    giveUp(index, failure);
}

// The track's encoder session; none (the track given up) when the file
// cannot be made.
std::unique_ptr<EncoderSession> ExtractionJob::openSession(int index) {
    const ExtractionItem& item = items_[index];
    try {
        std::lock_guard lock(openMutex_);
        std::unique_ptr<EncoderSession> session = settings_.encoder->open(item.path, item.tags);
        if (!session)
            throw EncoderError(QStringLiteral("cannot create \"%1\"").arg(item.path).toStdString());
        return session;
    } catch (const std::exception& e) {
        giveUp(index, QString::fromStdString(e.what()));
        return nullptr;
    }
}

// Hands the track's chunks to the session as the reader delivers them,
// reporting progress about every 1% of the track, or every 100 ms at the
// latest. False on cancel, or with `failure` set when the track could not be
// read or written.
bool ExtractionJob::copyChunks(int index, EncoderSession& session, QString& failure) {
    using Clock = std::chrono::steady_clock;
    const ExtractionItem& item = items_[index];
    TrackBuffer& buffer = buffers_[index];
    const long length = std::max(1L, item.end - item.first);
    long lastPosted = item.first;
    auto lastPostTime = Clock::now();
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock lock(mutex_);
            dataCv_.wait(lock, [&] {
                return cancel_ || !buffer.chunks.empty() || buffer.readDone || buffer.readFailed;
            });
            if (cancel_)
                return false;
            if (buffer.chunks.empty()) {
                if (!buffer.readFailed)
                    return true;  // everything read has been written
                failure = buffer.readError;
                return false;
            }
            chunk = std::move(buffer.chunks.front());
            buffer.chunks.pop_front();
            buffered_ -= chunk.pcm.size() * sizeof(int16_t);
            spaceCv_.notify_all();
        }
        try {
            session.write(chunk.pcm.data(), chunk.pcm.size() / 2);
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
            return false;
        }
        const auto now = Clock::now();
        if (chunk.endSector < item.end &&
            ((chunk.endSector - lastPosted) * 100 >= length || now - lastPostTime >= std::chrono::milliseconds(100))) {
            listener_->trackProgress(index, chunk.endSector);
            lastPosted = chunk.endSector;
            lastPostTime = now;
        }
    }
}

// Drops what was read of the track, so the reader skips the rest, and
// reports the track failed.
void ExtractionJob::giveUp(int index, const QString& reason) {
    {
        std::lock_guard lock(mutex_);
        TrackBuffer& buffer = buffers_[index];
        buffer.discard = true;
        for (const Chunk& c : buffer.chunks)
            buffered_ -= c.pcm.size() * sizeof(int16_t);
        buffer.chunks.clear();
        spaceCv_.notify_all();
    }
    listener_->trackFailed(index, reason);
}

QString ExtractionJob::writtenPath(int index) {
    std::lock_guard lock(mutex_);
    return writtenPaths_[std::size_t(index)];
}
