#include "core/disc/ExtractionEvents.h"

#include <algorithm>

ExtractionEvents::ExtractionEvents(const std::vector<ExtractionItem>& items) : tracks_(items.size()) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        tracks_[i].first = items[i].first;
        tracks_[i].position = items[i].first;
    }
}

void ExtractionEvents::trackProgress(int index, long position) {
    TrackState& track = tracks_[std::size_t(index)];
    track.position = std::max(track.position, position);
}

void ExtractionEvents::trackDone(int index) { tracks_[std::size_t(index)].done = true; }

void ExtractionEvents::trackFailed(int index, const QString& reason) {
    tracks_[std::size_t(index)].failed = true;
    tracks_[std::size_t(index)].reason = reason;
}

std::optional<ExtractionEvents::Event> ExtractionEvents::next() {
    if (!startSent_) {
        startSent_ = true;
        return Event{Event::JobStarted};
    }
    if (current_ < int(tracks_.size()))
        if (const auto event = nextOfTrack(current_))
            return event;
    if (threadsEnded_)
        return Event{Event::JobEnded, current_};
    return std::nullopt;
}

// The next event of the track being reported, moving on to the next track
// once it is finished or failed.
std::optional<ExtractionEvents::Event> ExtractionEvents::nextOfTrack(int index) {
    TrackState& track = tracks_[std::size_t(index)];
    if (!track.startSent) {
        track.startSent = true;
        return Event{Event::TrackStarted, index};
    }
    if (track.failed) {
        ++current_;
        return Event{Event::TrackFailed, index, 0, track.reason};
    }
    if (track.position > track.reported && (track.position > track.first || track.done)) {
        track.reported = track.position;
        return Event{Event::Progress, index, track.position};
    }
    if (track.done && track.reported >= track.position) {
        ++current_;
        return Event{Event::TrackFinished, index};
    }
    return std::nullopt;
}

std::optional<int> ExtractionEvents::interruptedTrack() const {
    if (current_ < int(tracks_.size()))
        return current_;
    return std::nullopt;
}
