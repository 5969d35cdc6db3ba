#include "core/disc/CdioEngine.h"

#include "core/disc/OpenDisc.h"
#include "core/disc/SectorSources.h"
#include "core/encode/WaveEncoder.h"

#include <QFile>
#include <QFileInfo>
#include "core/files/FileNames.h"
#include <QPointer>

// ------------------------------------------------------------ job listener

// Called on the job's threads: hands each report to the engine's thread,
// where it is kept by the job's ExtractionEvents and raised when its turn
// comes. Reports of a job that is over are dropped.
class CdioEngine::JobListener : public ExtractionJob::Listener {
public:
    JobListener(CdioEngine* engine, int generation) : engine_(engine), generation_(generation) {}

    void trackProgress(int index, long position) override {
        post([=](ExtractionEvents& events) { events.trackProgress(index, position); });
    }
    void trackDone(int index) override {
        post([=](ExtractionEvents& events) { events.trackDone(index); });
    }
    void trackFailed(int index, const QString& reason) override {
        post([=](ExtractionEvents& events) { events.trackFailed(index, reason); });
    }
    void jobEnded() override {
        post([](ExtractionEvents& events) { events.threadsEnded(); });
    }

private:
    template <typename Report>
    void post(Report report) {
        CdioEngine* engine = engine_;
        const int generation = generation_;
        QMetaObject::invokeMethod(
            engine,
            [engine, generation, report] {
                if (engine->generation_ != generation || !engine->job_)
                    return;
                report(*engine->events_);
                engine->pump();
            },
            Qt::QueuedConnection);
    }

    CdioEngine* engine_;
    int generation_;
};

// ------------------------------------------------------------ drives

CdioEngine::CdioEngine(QObject* parent) : ZARivizoX(parent), wave_(std::make_unique<WaveEncoder>()) {
    ensureCdioQuiet();
}

CdioEngine::~CdioEngine() {
    if (job_) {
        job_->cancel();
        job_->wait();
        job_.reset();
    }
    closeCurrent();
}

bool CdioEngine::isImageFile(const QString& path) { return isDiscImage(path); }

int CdioEngine::DriveCount() {
    drives_.refresh();
    return drives_.count();
}

QString CdioEngine::DriveInfoA(int drive) {
    const CdDrive* d = drives_.at(drive);
    if (!d)
        return {};
    return d->image ? QString::number(drive) : d->path;
}

QString CdioEngine::DriveInfoB(int drive) {
    const CdDrive* d = drives_.at(drive);
    return d ? d->vendor : QString();
}

QString CdioEngine::DriveInfoC(int drive) {
    const CdDrive* d = drives_.at(drive);
    return d ? d->model : QString();
}

void CdioEngine::closeCurrent() {
    Stop();
    image_.reset();
    physical_.reset();
}

void CdioEngine::select(const CdDrive& drive) {
    closeCurrent();
    current_ = drive;
    if (drive.image)
        image_ = std::make_unique<ImageDrive>(drive.path, openTrays_.contains(drive.path));
    else
        physical_ = std::make_unique<PhysicalDrive>(drive.path);
}

bool CdioEngine::SelectDrive(int drive) {
    const CdDrive* d = drives_.at(drive);
    if (!d)
        return false;
    select(CdDrive(*d));
    return true;
}

bool CdioEngine::SelectImage(const QString& path) {
    if (!isImageFile(path) || !isRegularFile(path))
        return false;
    select(CdDrive::forImage(path));
    return true;
}

QString CdioEngine::CurrentSource() const { return current_ ? current_->path : QString(); }

bool CdioEngine::DiscReady() {
    if (image_) {
        image_->refresh();
        return !image_->trayOpen() && image_->toc().valid;
    }
    return physical_ && physical_->discReady();
}

DriveStatus CdioEngine::DriveState() {
    if (!current_)
        return DriveStatus::NoDisc;
    if (image_) {
        image_->refresh();
        if (image_->trayOpen() || !image_->toc().valid) {
            Stop();  // the disc is gone: so is what played from it
            return DriveStatus::NoDisc;
        }
    }
    if (const auto playing = playerState())
        return *playing;
    return image_ ? DriveStatus::DiscIdle : physical_->status();
}

int CdioEngine::MaxSpeed() { return physical_ ? physical_->maxSpeed() : 0; }

void CdioEngine::SetSpeed(int factor) {
    if (physical_)
        physical_->setSpeed(factor);
}

void CdioEngine::Eject() {
    Stop();
    if (image_) {
        openTrays_.insert(image_->path());
        image_->setTrayOpen(true);
    } else if (physical_) {
        physical_->eject();
    }
}

void CdioEngine::CloseTray() {
    if (image_) {
        openTrays_.remove(image_->path());
        image_->setTrayOpen(false);
    } else if (physical_) {
        physical_->closeTray();
    }
}

// ------------------------------------------------------------ contents

const DiscToc& CdioEngine::toc() const {
    static const DiscToc none;
    if (image_)
        return image_->toc();
    return physical_ ? physical_->toc() : none;
}

const DiscToc::Track* CdioEngine::trackAt(int track) const {
    if (!toc().valid || track < 1 || track > int(toc().tracks.size()))
        return nullptr;
    return &toc().tracks[std::size_t(track - 1)];
}

QString CdioEngine::DiscId() { return toc().valid ? toc().discId : QString(); }

int CdioEngine::TrackCount() { return toc().valid ? int(toc().tracks.size()) : 0; }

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

CdText CdioEngine::DiscCdText() { return toc().valid ? toc().cdText : CdText(); }

QString CdioEngine::NoDiscReason() {
    if (!image_)
        return {};
    image_->refresh();
    return image_->reason();
}

// ------------------------------------------------------------ playback

// Track 0 (no row chosen) plays the first track; a data track plays nothing.
void CdioEngine::PlayTrack(int track) {
    if (!toc().valid)
        return;
    if (track < 1)
        track = 1;
    if (!IsAudioTrack(track))
        return;
    PlayRange(TrackStart(track), TrackStart(track) + TrackLength(track));
}

void CdioEngine::PlayRange(long from, long to) {
    if (!current_ || !toc().valid || to <= from)
        return;
    auto source = image_ ? imageSectorSource(*image_->disc()) : openDriveSectorSource(current_->path);
    if (!source)
        return;
    if (!player_)
        player_ = std::make_unique<DiscPlayer>();
    player_->play(std::move(source), from, to);
}

void CdioEngine::Pause() {
    if (player_)
        player_->pause();
}

void CdioEngine::Resume() {
    if (player_)
        player_->resume();
}

void CdioEngine::Stop() {
    if (player_)
        player_->stop();
}

std::optional<DriveStatus> CdioEngine::playerState() const {
    if (!player_)
        return std::nullopt;
    switch (player_->state()) {
    case DiscPlayer::State::Playing: return DriveStatus::Playing;
    case DiscPlayer::State::Paused: return DriveStatus::Paused;
    default: return std::nullopt;
    }
}

long CdioEngine::PlayPosition() { return playerState() ? player_->position() : 0; }

int CdioEngine::PlayingTrack() {
    if (!playerState())
        return 0;
    const long position = player_->position();
    for (int track = TrackCount(); track >= 1; --track)
        if (position >= TrackStart(track))
            return track;
    return 0;
}

// ------------------------------------------------------------ extraction queue

void CdioEngine::AttachEncoder(EncoderObject* encoder) { encoder_ = encoder; }
void CdioEngine::setEncodeEnabled(bool on) { encodeEnabled_ = on; }
bool CdioEngine::EncodeEnabled() const { return encodeEnabled_; }
// A value that names no mode is ignored.
void CdioEngine::setJitterMode(JitterCorrection mode) {
    switch (mode) {
    case JitterCorrection::Never:
    case JitterCorrection::OnReadError:
    case JitterCorrection::Always: jitterMode_ = mode;
    }
}
JitterCorrection CdioEngine::JitterMode() const { return jitterMode_; }
void CdioEngine::ClearQueue() { queue_.clear(); }

bool CdioEngine::QueueTrack(int track, const QString& path, int tag) {
    TrackTags tags;
    tags.title = QFileInfo(path).completeBaseName();
    tags.trackNumber = track;
    tags.trackTotal = TrackCount();
    return QueueTrack(track, path, tag, tags);
}

bool CdioEngine::QueueTrack(int track, const QString& path, int tag, const TrackTags& tags) {
    const auto* t = trackAt(track);
    if (!t || !t->audio || path.isEmpty() || !current_ || (image_ && image_->trayOpen()))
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
    queue_.push_back(item);
    return true;
}

bool CdioEngine::StartExtraction() {
    if (job_ || queue_.empty() || !current_)
        return false;
    EncoderObject* encoder = encodeEnabled_ ? encoder_ : wave_.get();
    if (!encoder)
        return false;

    ExtractionJob::Settings settings = tuning_;
    settings.source = current_->path;
    settings.image = current_->image;
    settings.jitterMode = jitterMode_;
    settings.encoder = encoder;

    ++generation_;
    events_ = std::make_unique<ExtractionEvents>(queue_);
    listener_ = std::make_unique<JobListener>(this, generation_);
    job_ = std::make_unique<ExtractionJob>(settings, std::move(queue_), listener_.get());
    queue_.clear();
    job_->start();
    QMetaObject::invokeMethod(
        this,
        [this, generation = generation_] {
            if (generation_ == generation && job_)
                pump();
        },
        Qt::QueuedConnection);
    return true;
}

void CdioEngine::CancelExtraction() {
    if (job_)
        job_->cancel();
}

// ------------------------------------------------------------ extraction events

// Raises the events that the reports received so far allow, in queue order.
// A handler may process pending events (which asks the running pump for one
// more round instead of pumping again), start another job or destroy the
// engine: after each event the pump stops when the job it was raising is
// gone.
void CdioEngine::pump() {
    if (pumping_) {
        pumpAgain_ = true;
        return;
    }
    pumping_ = true;
    QPointer<CdioEngine> self(this);
    bool stale = false;
    do {
        pumpAgain_ = false;
        const int generation = generation_;
        while (job_) {
            const std::optional<ExtractionEvents::Event> event = events_->next();
            if (!event)
                break;
            if (event->kind == ExtractionEvents::Event::JobEnded) {
                finishJob();
                break;
            }
            raise(*event);
            if (!self || generation_ != generation || !job_) {
                stale = true;
                break;
            }
        }
    } while (!stale && self && pumpAgain_);
    if (self)
        pumping_ = false;
}

void CdioEngine::raise(const ExtractionEvents::Event& event) {
    using Event = ExtractionEvents::Event;
    if (event.kind == Event::JobStarted) {
        emit ExtractionStarted();
        return;
    }
    const ExtractionItem item = job_->items()[std::size_t(event.index)];
    switch (event.kind) {
    case Event::TrackStarted: emit TrackStarted(item.path, item.first, item.end, item.tag); break;
    case Event::Progress: emit ExtractionStatus(ExtractionStatusCode::Progress, event.position); break;
    case Event::TrackFinished: emit TrackFinished(); break;
    case Event::TrackFailed: emit TrackFailed(item.tag, item.path, event.reason); break;
    case Event::JobStarted:
    case Event::JobEnded: break;
    }
}

// The threads have ended: files of tracks not reported finished do not stay
// behind, the engine is free for the next job, and a cancelled job says so
// before it ends.
void CdioEngine::finishJob() {
    job_->wait();
    const auto& items = job_->items();
    const std::optional<int> interrupted = events_->interruptedTrack();
    long position = 0;
    if (interrupted) {
        position = events_->position(*interrupted);
        for (int i = *interrupted; i < int(items.size()); ++i)
            if (events_->done(i))
                QFile::remove(job_->writtenPath(i));
    }
    job_.reset();
    listener_.reset();
    events_.reset();
    ++generation_;
    QPointer<CdioEngine> self(this);
    if (interrupted) {
        emit ExtractionStatus(ExtractionStatusCode::Cancelled, position);
        if (!self || job_)
            return;
    }
    emit ExtractionFinished();
}
