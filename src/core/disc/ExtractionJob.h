#pragma once
#include "core/disc/ZARivizoX.h"
#include "core/encode/EncoderObject.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One queued track of an extraction job.
struct ExtractionItem {
    int track = 0;      // track number on the disc (1-based)
    QString path;       // output file
    int tag = 0;        // returned by TrackStarted
    TrackTags tags;
    long first = 0;     // first sector (LSN)
    long end = 0;       // one past the last sector
};

class TrackReader;

// The worker side of an extraction. Encoder threads (one per core by
// default) take the tracks in queue order, each with its own EncoderSession.
// Where the audio comes from depends on the source:
//  - a disc image: each encoder thread reads its own track straight from the
//    image (random access costs nothing there), so every core encodes from
//    the start and nothing is held in memory but one chunk per thread;
//  - a CD drive: one reader thread reads the tracks in queue order (a drive
//    seeks slowly and paranoia reads in order) into a bounded read-ahead of
//    reused chunks, which the encoders drain.
// Everything is reported through the Listener, called on the worker threads;
// the CD engine turns that into its events on its own thread.
class ExtractionJob {
public:
    static constexpr std::size_t kDefaultReadAheadBytes = 16u << 20;
    // One encoder thread per core, at most 8.
    static int defaultEncoderThreads();

    struct Settings {
        QString source;               // image file or device path
        bool image = true;
        // A CD drive's: Never: paranoia off; OnReadError: overlap checking;
        // Always: full paranoia. An image reads the same every time.
        JitterCorrection jitterMode = JitterCorrection::Never;
        EncoderObject* encoder = nullptr;  // the encoder every track goes through (not owned)
        int encoderThreads = defaultEncoderThreads();
        std::size_t bufferBytes = kDefaultReadAheadBytes;  // a drive's read-ahead, all tracks together
        // Reads an image as a drive is read, one reader in queue order (for
        // tests of that path on a machine without a drive).
        bool imageReadInOrder = false;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void trackProgress(int index, long position) = 0;  // index into the job's items
        virtual void trackDone(int index) = 0;
        virtual void trackFailed(int index, const QString& reason) = 0;
        virtual void jobEnded() = 0;  // the last call, from the last thread to stop
    };

    ExtractionJob(Settings settings, std::vector<ExtractionItem> items, Listener* listener);
    ~ExtractionJob();  // cancels and waits
    ExtractionJob(const ExtractionJob&) = delete;
    ExtractionJob& operator=(const ExtractionJob&) = delete;

    void start();
    void cancel();
    bool cancelled() const { return cancel_.load(); }
    void wait();  // joins the threads (after jobEnded they end at once)
    const std::vector<ExtractionItem>& items() const { return items_; }
    // The file a finished track was written to: its path, or the next free
    // name when another file took that one meanwhile; "" for a track not
    // finished.
    QString writtenPath(int index);

private:
    using Samples = std::unique_ptr<int16_t[]>;
    struct Chunk {
        Samples pcm;         // interleaved stereo, room for one chunk's sectors
        long sectors = 0;    // sectors held
        long endSector = 0;  // position after this chunk
    };
    struct TrackBuffer {
        std::deque<Chunk> chunks;
        bool readDone = false;
        bool readFailed = false;
        bool discard = false;  // the encoder gave up: the reader skips the rest
        QString readError;
    };
    class AudioFeed;
    class QueuedFeed;
    class DirectFeed;

    bool readsInOrder() const { return !settings_.image || settings_.imageReadInOrder; }
    static Samples newSamples();
    std::unique_ptr<TrackReader> openReader(QString* error);
    QString readError(int index, long failedAt) const;
    QString noLongerOnDisc(int index) const;

    // The reader of a drive (or of an image read in order).
    void readerMain();
    void failTracksNoLongerOnDisc(const TrackReader& reader);
    bool readTrack(int index, TrackReader& reader);
    bool pushChunk(int index, Chunk&& chunk);  // false: stop reading this track
    Samples takeSpareSamples();
    void failAllFrom(int index, const QString& reason);

    void encoderMain();
    int takeNextTrack();
    void encodeTrack(int index, AudioFeed& feed);
    std::unique_ptr<EncoderSession> openSession(int index, AudioFeed& feed);
    bool copyAudio(int index, AudioFeed& feed, EncoderSession& session, QString& failure);
    void giveUp(int index, AudioFeed& feed, const QString& reason);
    void threadExit();

    Settings settings_;
    std::vector<ExtractionItem> items_;
    Listener* listener_;

    std::mutex mutex_;
    std::condition_variable dataCv_;   // encoders wait for data
    std::condition_variable spaceCv_;  // the reader waits for room
    std::vector<TrackBuffer> buffers_;
    std::vector<Samples> spare_;  // chunk storage the encoders are done with
    std::vector<QString> writtenPaths_;
    std::size_t buffered_ = 0;  // bytes in all buffers
    int nextToEncode_ = 0;
    std::condition_variable pathCv_;  // an encoder waits for its output path
    std::vector<QString> activePaths_;
    std::mutex openMutex_;  // EncoderObject::open is called one at a time

    std::atomic<bool> cancel_{false};
    std::atomic<int> running_{0};
    std::vector<std::thread> threads_;
};
