#pragma once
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

// The worker side of an extraction: one reader thread reads the queued
// tracks in order (libcdio-paranoia) into bounded buffers, and up to N
// encoder threads take the tracks in queue order, each with its own
// EncoderSession, so reading runs ahead of encoding and two tracks can be
// encoded at once. Everything is reported through the Listener, called on the
// worker threads; the CD engine turns that into its events on its own thread.
class ExtractionJob {
public:
    struct Settings {
        QString source;               // image file or device path
        bool image = true;
        int jitterMode = 0;           // 0 paranoia off, 1 overlap checking, 2 full paranoia
        EncoderObject* encoder = nullptr;  // the encoder every track goes through (not owned)
        int encoderThreads = 2;
        std::size_t bufferBytes = 32u << 20;  // PCM read ahead, all tracks together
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
    bool cancelled() const { return m_cancel.load(); }
    void wait();  // joins the threads (after jobEnded they end at once)
    const std::vector<ExtractionItem>& items() const { return m_items; }

private:
    struct Chunk {
        std::vector<int16_t> pcm;  // interleaved stereo
        long endSector = 0;        // position after this chunk
    };
    struct TrackBuffer {
        std::deque<Chunk> chunks;
        bool readDone = false;
        bool readFailed = false;
        bool discard = false;  // the encoder gave up: the reader skips the rest
        QString readError;
    };

    void readerMain();
    void encoderMain();
    bool readTrack(int index, struct ReaderState& rs);
    bool pushChunk(int index, Chunk&& chunk);  // false: stop reading this track
    void failAllFrom(int index, const QString& reason);
    void threadExit();

    Settings m_settings;
    std::vector<ExtractionItem> m_items;
    Listener* m_listener;

    std::mutex m_mutex;
    std::condition_variable m_dataCv;   // encoders wait for data
    std::condition_variable m_spaceCv;  // the reader waits for room
    std::vector<TrackBuffer> m_buffers;
    std::size_t m_buffered = 0;  // bytes in all buffers
    int m_nextToEncode = 0;
    std::condition_variable m_pathCv;  // an encoder waits for its output path
    std::vector<QString> m_activePaths;
    std::mutex m_openMutex;  // EncoderObject::open is called one at a time

    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_running{0};
    std::vector<std::thread> m_threads;
};
