#include "core/disc/ExtractionJob.h"

#include "core/disc/TrackReader.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kSectorSamples = 2352 / 2;  // int16 samples a sector
constexpr int kChunkSectors = 75;          // one second a chunk
constexpr std::size_t kChunkBytes = kChunkSectors * kSectorSamples * sizeof(int16_t);

}  // namespace

// Where an encoder thread gets the audio of the tracks it encodes.
class ExtractionJob::AudioFeed {
public:
    enum class Next { Data, End, Stopped };
    virtual ~AudioFeed() = default;
    // Why track `index` cannot be read at all; "" when reading it begins.
    virtual QString unreadable(int index) = 0;
    // The track's next chunk into `chunk` (which may hold the last one's
    // storage): Data; End once the whole track was delivered; Stopped on
    // cancel, or with `failure` set when the track could not be read.
    virtual Next next(int index, Chunk& chunk, QString& failure) = 0;
    // The encoder gave the track up: whatever was read of it is dropped.
    virtual void drop(int index) = 0;
};

// A drive's tracks, from the reader thread's read-ahead.
class ExtractionJob::QueuedFeed : public AudioFeed {
public:
    explicit QueuedFeed(ExtractionJob& job) : job_(job) {}

    QString unreadable(int index) override {
        std::lock_guard lock(job_.mutex_);
        TrackBuffer& buffer = job_.buffers_[std::size_t(index)];
        if (!buffer.readFailed || !buffer.chunks.empty())
            return {};
        buffer.discard = true;
        return buffer.readError;
    }

    Next next(int index, Chunk& chunk, QString& failure) override {
        std::unique_lock lock(job_.mutex_);
        if (chunk.pcm)
            job_.spare_.push_back(std::move(chunk.pcm));
        TrackBuffer& buffer = job_.buffers_[std::size_t(index)];
        job_.dataCv_.wait(lock, [&] {
            return job_.cancel_ || !buffer.chunks.empty() || buffer.readDone || buffer.readFailed;
        });
        if (job_.cancel_)
            return Next::Stopped;
        if (buffer.chunks.empty()) {
            if (!buffer.readFailed)
                return Next::End;
            failure = buffer.readError;
            return Next::Stopped;
        }
        chunk = std::move(buffer.chunks.front());
        buffer.chunks.pop_front();
        job_.buffered_ -= kChunkBytes;
        job_.spaceCv_.notify_all();
        return Next::Data;
    }

    void drop(int index) override {
        std::lock_guard lock(job_.mutex_);
        TrackBuffer& buffer = job_.buffers_[std::size_t(index)];
        buffer.discard = true;
        for (Chunk& c : buffer.chunks)
            job_.spare_.push_back(std::move(c.pcm));
        job_.buffered_ -= buffer.chunks.size() * kChunkBytes;
        buffer.chunks.clear();
        job_.spaceCv_.notify_all();
    }

private:
    ExtractionJob& job_;
};

// An image's tracks, read by the encoder thread itself through a reader of
// its own, opened for its first track.
class ExtractionJob::DirectFeed : public AudioFeed {
public:
    explicit DirectFeed(ExtractionJob& job) : job_(job) {}

    QString unreadable(int index) override {
        if (!opened_) {
            reader_ = job_.openReader(&openError_);
            opened_ = true;
        }
        if (!reader_)
            return openError_;
        const ExtractionItem& item = job_.items_[std::size_t(index)];
        if (!reader_->holds(item.track, item.first, item.end))
            return job_.noLongerOnDisc(index);
        reader_->beginTrack(item.first);
        nextSector_ = item.first;
        return {};
    }

    Next next(int index, Chunk& chunk, QString& failure) override {
        const ExtractionItem& item = job_.items_[std::size_t(index)];
        if (job_.cancel_)
            return Next::Stopped;
        if (nextSector_ >= item.end)
            return Next::End;
        if (!chunk.pcm)
            chunk.pcm = newSamples();
        const long count = std::min<long>(kChunkSectors, item.end - nextSector_);
        long failedAt = nextSector_;
        if (!reader_->read(nextSector_, count, chunk.pcm.get(), &failedAt)) {
            if (!job_.cancel_)
                failure = job_.readError(index, failedAt);
            return Next::Stopped;
        }
        nextSector_ += count;
        chunk.sectors = count;
        chunk.endSector = nextSector_;
        return Next::Data;
    }

    void drop(int) override {}

private:
    ExtractionJob& job_;
    bool opened_ = false;
    std::unique_ptr<TrackReader> reader_;
    QString openError_;
    long nextSector_ = 0;
};

int ExtractionJob::defaultEncoderThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

// Storage for one chunk, left uninitialised: it is always read into whole.
ExtractionJob::Samples ExtractionJob::newSamples() {
    return std::make_unique_for_overwrite<int16_t[]>(kChunkBytes / sizeof(int16_t));
}

ExtractionJob::ExtractionJob(Settings settings, std::vector<ExtractionItem> items, Listener* listener)
    : settings_(std::move(settings)),
      items_(std::move(items)),
      listener_(listener),
      buffers_(items_.size()),
      writtenPaths_(items_.size()) {
    settings_.encoderThreads = std::clamp(settings_.encoderThreads, 1, 8);
    settings_.bufferBytes = std::max<std::size_t>(settings_.bufferBytes, 4 * kChunkBytes);
}

ExtractionJob::~ExtractionJob() {
    cancel();
    wait();
}

void ExtractionJob::start() {
    const int encoders = std::min<int>(settings_.encoderThreads, std::max<int>(1, static_cast<int>(items_.size())));
    running_ = encoders + (readsInOrder() ? 1 : 0);
    if (readsInOrder())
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

std::unique_ptr<TrackReader> ExtractionJob::openReader(QString* error) {
    QString why;
    std::unique_ptr<TrackReader> reader =
        settings_.image ? openImageTrackReader(settings_.source, &why)
                        : openDriveTrackReader(settings_.source, settings_.jitterMode, cancel_, &why);
    if (!reader)
        *error = QStringLiteral("cannot read the disc in \"%1\": %2").arg(settings_.source, why);
    return reader;
}

QString ExtractionJob::readError(int index, long failedAt) const {
    return QStringLiteral("read error at sector %1 of track %2 in \"%3\"")
        .arg(failedAt)
        .arg(items_[std::size_t(index)].track)
        .arg(settings_.source);
}

// The disc must still be the one the tracks were queued from: a track whose
// start moved or whose end is past the disc's end now (an image that changed
// or was cut short, another disc) is not read.
QString ExtractionJob::noLongerOnDisc(int index) const {
    return QStringLiteral("track %1 of \"%2\" is no longer on the disc")
        .arg(items_[std::size_t(index)].track)
        .arg(settings_.source);
}

// ---------------------------------------------------------------- in-order reader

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

// The reader thread: opens the disc for itself, then reads the queued tracks
// in queue order.
void ExtractionJob::readerMain() {
    QString why;
    const std::unique_ptr<TrackReader> reader = openReader(&why);
    if (!reader) {
        failAllFrom(0, why);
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

void ExtractionJob::failTracksNoLongerOnDisc(const TrackReader& reader) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < items_.size(); ++i) {
        const ExtractionItem& item = items_[i];
        if (!reader.holds(item.track, item.first, item.end)) {
            buffers_[i].readFailed = true;
            buffers_[i].readError = noLongerOnDisc(int(i));
        }
    }
    dataCv_.notify_all();
}

// Chunk storage an encoder is done with, or new storage.
ExtractionJob::Samples ExtractionJob::takeSpareSamples() {
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            Samples samples = std::move(spare_.back());
            spare_.pop_back();
            return samples;
        }
    }
    return newSamples();
}

bool ExtractionJob::pushChunk(int index, Chunk&& chunk) {
    std::unique_lock lock(mutex_);
    spaceCv_.wait(lock, [&] {
        return cancel_ || buffers_[index].discard || buffered_ + kChunkBytes <= settings_.bufferBytes;
    });
    if (cancel_ || buffers_[index].discard)
        return false;
    buffered_ += kChunkBytes;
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
        Chunk chunk;
        chunk.sectors = std::min<long>(kChunkSectors, item.end - sector);
        chunk.pcm = takeSpareSamples();
        long failedAt = sector;
        if (!reader.read(sector, chunk.sectors, chunk.pcm.get(), &failedAt)) {
            if (cancel_)
                return false;
            std::lock_guard lock(mutex_);
            buffers_[index].readFailed = true;
            buffers_[index].readError = readError(index, failedAt);
            dataCv_.notify_all();
            return false;
        }
        sector += chunk.sectors;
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
    std::unique_ptr<AudioFeed> feed;
    if (readsInOrder())
        feed = std::make_unique<QueuedFeed>(*this);
    else
        feed = std::make_unique<DirectFeed>(*this);
    for (int index = takeNextTrack(); index >= 0; index = takeNextTrack())
        encodeTrack(index, *feed);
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

// Writes one track's file: a track that cannot be read is reported, a file
// that cannot be made or written is removed (it never had its final name)
// and reported, a finished file is reported done.
void ExtractionJob::encodeTrack(int index, AudioFeed& feed) {
    const ExtractionItem& item = items_[index];
    struct PathRelease {
        ExtractionJob* job;
        const QString& path;
        ~PathRelease() {
            std::lock_guard lock(job->mutex_);
            job->activePaths_.erase(std::find(job->activePaths_.begin(), job->activePaths_.end(), path));
            job->pathCv_.notify_all();
        }
    } pathRelease{this, item.path};

    const QString unreadable = feed.unreadable(index);
    if (!unreadable.isEmpty()) {
        listener_->trackFailed(index, unreadable);
        return;
    }
    std::unique_ptr<EncoderSession> session = openSession(index, feed);
    if (!session)
        return;
    QString failure;
    bool ok = copyAudio(index, feed, *session, failure);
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
    giveUp(index, feed, failure);
}

// The track's encoder session; none (the track given up) when the file
// cannot be made.
std::unique_ptr<EncoderSession> ExtractionJob::openSession(int index, AudioFeed& feed) {
    const ExtractionItem& item = items_[index];
    try {
        std::lock_guard lock(openMutex_);
        std::unique_ptr<EncoderSession> session = settings_.encoder->open(item.path, item.tags);
        if (!session)
            throw EncoderError(QStringLiteral("cannot create \"%1\"").arg(item.path).toStdString());
        return session;
    } catch (const std::exception& e) {
        giveUp(index, feed, QString::fromStdString(e.what()));
        return nullptr;
    }
}

// Hands the track's audio to the session as the feed delivers it, reporting
// progress about every 1% of the track, or every 100 ms at the latest. False
// on cancel, or with `failure` set when the track could not be read or
// written.
bool ExtractionJob::copyAudio(int index, AudioFeed& feed, EncoderSession& session, QString& failure) {
    using Clock = std::chrono::steady_clock;
    const ExtractionItem& item = items_[index];
    const long length = std::max(1L, item.end - item.first);
    long lastPosted = item.first;
    auto lastPostTime = Clock::now();
    Chunk chunk;
    for (;;) {
        switch (feed.next(index, chunk, failure)) {
        case AudioFeed::Next::End:
            return true;
        case AudioFeed::Next::Stopped:
            return false;
        case AudioFeed::Next::Data:
            break;
        }
        try {
            session.write(chunk.pcm.get(), chunk.sectors * kSectorSamples / 2);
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

// Drops what was read of the track, so a reader skips the rest, and reports
// the track failed.
void ExtractionJob::giveUp(int index, AudioFeed& feed, const QString& reason) {
    feed.drop(index);
    listener_->trackFailed(index, reason);
}

QString ExtractionJob::writtenPath(int index) {
    std::lock_guard lock(mutex_);
    return writtenPaths_[std::size_t(index)];
}
