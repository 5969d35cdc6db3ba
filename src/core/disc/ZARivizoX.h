#pragma once
#include "core/disc/CdText.h"

#include <QObject>
#include <QString>
#include <memory>

class EncoderObject;
struct TrackTags;

// What DriveState reports. Other values mean the engine knows no state.
enum class DriveStatus : int { Playing = 0, Paused = 1, NoDisc = 2, DiscIdle = 4 };

// The codes of the ExtractionStatus event.
enum class ExtractionStatusCode : int { Progress = 7, Cancelled = 14 };

// How extraction corrects jitter (read errors and drift of the drive).
enum class JitterCorrection : int { Never = 0, OnReadError = 1, Always = 2 };

// The CD engine: drives, table of contents, playback and the extraction queue.
// Drives are numbered from 0, tracks from 1. Positions are CD frames
// (75 per second), absolute on the disc.
//
// Extraction and playback run on worker threads inside the engine; the events
// below are delivered on the thread that owns the engine (the UI thread).
class ZARivizoX : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ZARivizoX() override = default;

    // Drives
    virtual int DriveCount() = 0;
    virtual QString DriveInfoA(int drive) = 0;  // letter or index
    virtual QString DriveInfoB(int drive) = 0;  // vendor
    virtual QString DriveInfoC(int drive) = 0;  // model (an image: its file name)
    virtual bool SelectDrive(int drive) = 0;
    virtual bool DiscReady() = 0;
    virtual DriveStatus DriveState() = 0;
    virtual int MaxSpeed() = 0;
    virtual void SetSpeed(int factor) = 0;  // 0: automatic
    virtual void Eject() = 0;
    virtual void CloseTray() = 0;

    // Disc contents
    virtual QString DiscId() = 0;  // 8 hex digits; "" when there is no disc
    virtual int TrackCount() = 0;
    virtual long TrackStart(int track) = 0;
    virtual long TrackLength(int track) = 0;
    virtual bool IsAudioTrack(int track) = 0;
    // minutes:seconds of 75-frame seconds, also for differences.
    virtual QString FormatPosition(long frames) = 0;
    // The disc's CD-Text; an engine that reads none gives empty texts.
    virtual CdText DiscCdText() { return {}; }
    // Why the current drive holds no readable disc, when the engine can tell
    // (a disc image that cannot be read: what is wrong with it); "" when it
    // holds one, has its tray open or the engine cannot tell.
    virtual QString NoDiscReason() { return {}; }

    // Playback
    virtual void PlayTrack(int track) = 0;
    virtual void PlayRange(long from, long to) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual long PlayPosition() = 0;
    virtual int PlayingTrack() = 0;

    // Extraction
    virtual void AttachEncoder(EncoderObject* encoder) = 0;  // not owned
    virtual void setEncodeEnabled(bool on) = 0;              // false: WAVE files
    virtual bool EncodeEnabled() const = 0;
    virtual void setJitterMode(JitterCorrection mode) = 0;
    virtual JitterCorrection JitterMode() const = 0;
    virtual void ClearQueue() = 0;
    virtual bool QueueTrack(int track, const QString& path, int tag) = 0;
    virtual bool QueueTrack(int track, const QString& path, int tag, const TrackTags& tags) = 0;
    virtual bool StartExtraction() = 0;
    virtual void CancelExtraction() = 0;

signals:
    void ExtractionStarted();
    void TrackStarted(const QString& text, long start, long end, int tag);
    void ExtractionStatus(ExtractionStatusCode code, long position);
    void TrackFinished();
    void ExtractionFinished();
    // A track whose file could not be created or written: reported once, the
    // job goes on with the next track.
    void TrackFailed(int tag, const QString& path, const QString& reason);
};

// The engine on this machine's drives and disc images (libcdio).
std::unique_ptr<ZARivizoX> createCdEngine();
