#pragma once
#include "core/disc/DriveList.h"
#include "core/disc/ExtractionEvents.h"
#include "core/disc/ExtractionJob.h"
#include "core/disc/ImageDrive.h"
#include "core/disc/PhysicalDrive.h"
#include "core/disc/ZARivizoX.h"
#include "core/player/DiscPlayer.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class WaveEncoder;

// The CD engine over the drives of a DriveList: the machine's CD drives
// (libcdio and libcdio-paranoia), then the disc images (the program's own
// reader), each as a drive. A physical drive is a PhysicalDrive; an image is
// an ImageDrive with a virtual tray: Eject takes the disc out (NoDisc) until
// CloseTray, and the tray of an image stays open while other drives are
// chosen. An image that cannot be read is a drive with no disc, and
// NoDiscReason says why.
//
// Playback: PlayTrack and PlayRange play the disc's audio sectors on the
// sound output through a DiscPlayer on a thread of its own; DriveState is
// Playing or Paused while it plays. A disc that goes away stops playback.
//
// Extraction: see ExtractionJob. The events are raised on the engine's thread
// in queue order (ExtractionEvents): ExtractionStarted; per track
// TrackStarted, ExtractionStatus(Progress) repeatedly, then TrackFinished (or
// TrackFailed when its file could not be created or written, or the track
// could not be read); ExtractionFinished. After CancelExtraction:
// ExtractionStatus(Cancelled, position), then ExtractionFinished; the
// interrupted track's file, and any later track's file not yet reported
// finished, is removed.
class CdioEngine : public ZARivizoX {
    Q_OBJECT
public:
    explicit CdioEngine(QObject* parent = nullptr);
    ~CdioEngine() override;

    int DriveCount() override;
    QString DriveInfoA(int drive) override;
    QString DriveInfoB(int drive) override;
    QString DriveInfoC(int drive) override;
    bool SelectDrive(int drive) override;
    bool DiscReady() override;
    DriveStatus DriveState() override;
    int MaxSpeed() override;
    void SetSpeed(int factor) override;
    void Eject() override;
    void CloseTray() override;

    QString DiscId() override;
    int TrackCount() override;
    long TrackStart(int track) override;
    long TrackLength(int track) override;
    bool IsAudioTrack(int track) override;
    QString FormatPosition(long frames) override;
    CdText DiscCdText() override;
    QString NoDiscReason() override;

    void PlayTrack(int track) override;
    void PlayRange(long from, long to) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    long PlayPosition() override;
    int PlayingTrack() override;

    void AttachEncoder(EncoderObject* encoder) override;
    void setEncodeEnabled(bool on) override;
    bool EncodeEnabled() const override;
    void setJitterMode(JitterCorrection mode) override;
    JitterCorrection JitterMode() const override;
    void ClearQueue() override;
    bool QueueTrack(int track, const QString& path, int tag) override;
    bool QueueTrack(int track, const QString& path, int tag, const TrackTags& tags) override;
    bool StartExtraction() override;
    void CancelExtraction() override;

    // Makes one disc image file the current drive (it need not be in a listed
    // folder; it is not added to the drive list). False when the file does
    // not exist or is no .cue/.toc/.nrg; an image that exists but cannot be
    // read is selected, with no disc.
    bool SelectImage(const QString& path);
    // The current drive's device or image path ("" before a selection).
    QString CurrentSource() const;
    bool ExtractionRunning() const { return job_ != nullptr; }

    // Tuning, for benchmarks and tests: encoder threads (1..8, default one
    // per core), a drive's read-ahead budget in bytes, and an image read as a
    // drive is (one reader, in queue order).
    void setEncoderThreads(int n) { tuning_.encoderThreads = n; }
    void setReadAheadBytes(std::size_t bytes) { tuning_.bufferBytes = bytes; }
    void setImageReadInOrder(bool inOrder) { tuning_.imageReadInOrder = inOrder; }

    static bool isImageFile(const QString& path);

private:
    class JobListener;

    void select(const CdDrive& drive);
    void closeCurrent();
    const DiscToc& toc() const;
    const DiscToc::Track* trackAt(int track) const;

    // Playing or Paused; none when the player is stopped.
    std::optional<DriveStatus> playerState() const;

    // Extraction events, on the engine's thread.
    void pump();
    void raise(const ExtractionEvents::Event& event);
    void finishJob();

    DriveList drives_;
    std::optional<CdDrive> current_;
    std::unique_ptr<ImageDrive> image_;          // the current drive, when an image
    std::unique_ptr<PhysicalDrive> physical_;    // the current drive, when a CD drive
    QSet<QString> openTrays_;                    // images whose virtual tray is open
    std::unique_ptr<DiscPlayer> player_;

    EncoderObject* encoder_ = nullptr;
    bool encodeEnabled_ = false;
    JitterCorrection jitterMode_ = JitterCorrection::Never;
    ExtractionJob::Settings tuning_;  // the job's settings the tuning calls set
    std::vector<ExtractionItem> queue_;

    std::unique_ptr<WaveEncoder> wave_;
    std::unique_ptr<JobListener> listener_;
    std::unique_ptr<ExtractionJob> job_;
    std::unique_ptr<ExtractionEvents> events_;
    int generation_ = 0;
    bool pumping_ = false;
    bool pumpAgain_ = false;
};
