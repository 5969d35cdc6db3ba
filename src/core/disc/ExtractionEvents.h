#pragma once
#include "core/disc/ExtractionJob.h"

#include <QString>
#include <optional>
#include <vector>

// The order of an extraction's events. The job's threads report progress,
// finished and failed tracks in any order; this keeps those reports and
// gives out the events they allow, in queue order: the job's start, then per
// track its start, its progress (never backwards, the last at its end) and
// its finish or failure, then the job's end once the threads have ended.
class ExtractionEvents {
public:
    struct Event {
        enum Kind { JobStarted, TrackStarted, Progress, TrackFinished, TrackFailed, JobEnded };
        Kind kind = JobStarted;
        int index = 0;      // the track's place in the queue
        long position = 0;  // Progress
        QString reason = {};  // TrackFailed
    };

    explicit ExtractionEvents(const std::vector<ExtractionItem>& items);

    // Reports of the job's threads.
    void trackProgress(int index, long position);
    void trackDone(int index);
    void trackFailed(int index, const QString& reason);
    void threadsEnded() { threadsEnded_ = true; }

    // The next event the reports allow; none while they allow none yet.
    // JobEnded is the last.
    std::optional<Event> next();

    // After JobEnded: the track the job stopped in, when it ended before
    // every track was finished or failed (a cancel).
    std::optional<int> interruptedTrack() const;
    long position(int index) const { return tracks_[std::size_t(index)].position; }
    bool done(int index) const { return tracks_[std::size_t(index)].done; }

private:
    struct TrackState {
        long first = 0;
        long position = 0;
        long reported = -1;
        bool done = false;
        bool failed = false;
        bool startSent = false;
        QString reason;
    };
    std::optional<Event> nextOfTrack(int index);

    std::vector<TrackState> tracks_;
    int current_ = 0;
    bool startSent_ = false;
    bool threadsEnded_ = false;
};
