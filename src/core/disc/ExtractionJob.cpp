#include "core/disc/ExtractionJob.h"

#include "core/disc/TrackReader.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kSectorSamples = 2352 / 2;  // int16 samples a sector
constexpr int kChunkSectors = 75;          // one second a chunk

}  // namespace

ExtractionJob::ExtractionJob(Settings settings, std::vector<ExtractionItem> items, Listener* listener)
    : settings_(std::move(settings)),
      items_(std::move(items)),
      listener_(listener),
      buffers_(items_.size()),
      writtenPaths_(items_.size()) {
    settings_.encoderThreads = std::clamp(settings_.encoderThreads, 1, 8);
    settings_.bufferBytes = std::max<std::size_t>(settings_.bufferBytes, 4 * kChunkSectors * kSectorSamples * 2);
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
    QString why;
    const std::unique_ptr<TrackReader> reader =
        settings_.image ? openImageTrackReader(settings_.source, &why)
                        : openDriveTrackReader(settings_.source, settings_.jitterMode, cancel_, &why);
    if (!reader) {
        failAllFrom(0, QStringLiteral("cannot read the disc in \"%1\": %2").arg(settings_.source, why));
        threadExit();
        return;
    }
    failTracksNoLongerOnDisc(*reader);
    for (int i = 0; i < static_cast<int>(items_.size()) && !cancel_; ++i) {
        {
            std::lock_guard lock(mutex_);
            if (buffers_[i].discard || buffers_[i].readFailed)
                continue;
        }
        readTrack(i, *reader);
    }
    {
        std::lock_guard lock(mutex_);
        dataCv_.notify_all();
    }
    threadExit();
}

// The disc must still be the one the tracks were queued from: a track whose
// start moved or whose end is past the disc's end now (an image that changed
// or was cut short, another disc) is not read.
void ExtractionJob::failTracksNoLongerOnDisc(const TrackReader& reader) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < items_.size(); ++i) {
        const ExtractionItem& item = items_[i];
        if (!reader.holds(item.track, item.first, item.end)) {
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

bool ExtractionJob::readTrack(int index, TrackReader& reader) {
    const ExtractionItem& item = items_[index];
    reader.beginTrack(item.first);
    for (long sector = item.first; sector < item.end;) {
        if (cancel_)
            return false;
        const long count = std::min<long>(kChunkSectors, item.end - sector);
        Chunk chunk;
        chunk.pcm.resize(static_cast<size_t>(count) * kSectorSamples);
        long failedAt = sector;
        if (!reader.read(sector, count, chunk.pcm.data(), &failedAt)) {
            if (cancel_)
                return false;
            std::lock_guard lock(mutex_);
            buffers_[index].readFailed = true;
            buffers_[index].readError = QStringLiteral("read error at sector %1 of track %2 in \"%3\"")
                                            .arg(failedAt)
                                            .arg(item.track)
                                            .arg(settings_.source);
            dataCv_.notify_all();
            return false;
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
