#pragma once
#include "core/disc/DiscToc.h"
#include "core/disc/ExtractionJob.h"
#include "core/disc/ZARivizoX.h"
#include "core/player/DiscPlayer.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class WaveEncoder;

// The CD engine on libcdio and libcdio-paranoia: the machine's CD drives,
// then the disc images (*.cue, *.toc, *.nrg) of the per-user and the installed
// "images" folders, each as a drive.
//
// An image drive has a virtual tray: Eject takes the disc out (state 2) until
// CloseTray; a missing, unreadable or implausible image reads as no disc, and
// a changed image file is read again. Playback is not available yet: the
// transport calls do nothing and the state is never "playing".
//
// Extraction: see ExtractionJob. The events are raised on the engine's thread
// in queue order: ExtractionStarted; per track TrackStarted, ExtractionStatus(7)
// repeatedly, then TrackFinished (or TrackFailed when its file could not be
// created or written, or the track could not be read); ExtractionFinished.
// After CancelExtraction: ExtractionStatus(14, position), then
// ExtractionFinished; the interrupted track's file, and any later track's
// file not yet reported finished, is removed.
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
    int DriveState() override;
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
    void setJitterMode(int mode) override;
    int JitterMode() const override;
    void ClearQueue() override;
    bool QueueTrack(int track, const QString& path, int tag) override;
    bool QueueTrack(int track, const QString& path, int tag, const TrackTags& tags) override;
    bool StartExtraction() override;
    void CancelExtraction() override;

    // Makes one disc image file the current drive (it need not be in a listed
    // folder; it is not added to the drive list). False when the file does
    // not exist or is no .cue/.toc/.nrg.
    bool SelectImage(const QString& path);
    // The current drive's device or image path ("" before a selection).
    QString CurrentSource() const;
    bool ExtractionRunning() const { return m_job != nullptr; }

    // Tuning, for benchmarks and tests: encoder threads (1..8, default 2) and
    // the read-ahead budget in bytes.
    void setEncoderThreads(int n) { m_encoderThreads = n; }
    void setReadAheadBytes(std::size_t bytes) { m_readAheadBytes = bytes; }

    static bool isImageFile(const QString& path);

private:
    struct Drive {
        bool image = false;
        QString path;
        QString vendor;
        QString model;
    };
    struct FileStamp {
        QString path;
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const FileStamp& o) const {
            return path == o.path && exists == o.exists && size == o.size && modified == o.modified;
        }
    };

    void enumerate();
    const Drive* driveAt(int drive);
    void closeCurrent();
    void readCurrentToc();
    std::vector<FileStamp> imageStamps() const;
    bool imageLooksComplete() const;
    void refreshImage();
    bool trayOpen() const;
    const DiscToc::Track* trackAt(int track) const;

    // Physical drives
    int physicalState();
    void openPhysical();

    // Extraction events, on the engine's thread.
    class JobListener;
    struct TrackEventState {
        long position = 0;
        long reported = -1;
        bool done = false;
        bool failed = false;
        bool startedSent = false;
        QString reason;
    };
    void pump();
    void finishJob();

    // 0 playing, 1 paused; none when the player is stopped.
    std::optional<int> playerState() const;
    std::unique_ptr<DiscPlayer> m_player;

    std::vector<Drive> m_drives;
    bool m_enumerated = false;
    QHash<QString, QPair<QString, QString>> m_hwinfo;  // device -> vendor, model

    std::optional<Drive> m_current;
    DiscToc m_toc;
    std::vector<FileStamp> m_stamps;  // image files the TOC was read from
    QStringList m_imageFiles;         // data files the image names
    QHash<QString, bool> m_trayOpen;  // virtual trays by image path
    CdIo_t* m_cdio = nullptr;         // physical drive handle
    int m_fd = -1;                    // physical drive, for cheap status polls
    bool m_hadDisc = false;

    EncoderObject* m_encoder = nullptr;
    bool m_encodeEnabled = false;
    int m_jitterMode = 0;
    int m_encoderThreads = 2;
    std::size_t m_readAheadBytes = 32u << 20;
    std::vector<ExtractionItem> m_queue;

    std::unique_ptr<WaveEncoder> m_wave;
    std::unique_ptr<JobListener> m_listener;
    std::unique_ptr<ExtractionJob> m_job;
    std::vector<TrackEventState> m_events;
    int m_generation = 0;
    int m_current_index = 0;
    bool m_startedSent = false;
    bool m_threadsEnded = false;
    bool m_pumping = false;
    bool m_pumpAgain = false;
};
