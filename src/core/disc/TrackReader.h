#pragma once
#include "core/disc/ZARivizoX.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

// Reads the audio sectors of an extraction job's tracks, on one thread: a
// CD drive through libcdio-paranoia, a disc image through the program's own
// reader. Each reader opens the disc for itself.
class TrackReader {
public:
    virtual ~TrackReader() = default;
    // True when the disc holds track `track` as it was queued: an audio track
    // starting at `first` that reaches `end` (one past its last sector).
    virtual bool holds(int track, long first, long end) const = 0;
    // Reading a track from `first` on begins.
    virtual void beginTrack(long first) = 0;
    // Reads `count` sectors from `sector` into out (1176 samples a sector).
    // False on a read error, with *failedAt the sector that failed, or when
    // the job was cancelled meanwhile.
    virtual bool read(long sector, long count, int16_t* out, long* failedAt) = 0;
};

// The disc in the CD drive `device`. Jitter correction: Never reads straight,
// OnReadError with paranoia's overlap checking, Always with full paranoia. A
// read in progress gives up soon after `cancel` is set. Null, with *error,
// when the disc cannot be read.
std::unique_ptr<TrackReader> openDriveTrackReader(const QString& device, JitterCorrection jitterMode,
                                                  const std::atomic<bool>& cancel, QString* error);

// The disc image at `path`, as it is now (an image reads the same every
// time: there is no jitter to correct). Null, with *error, when the image
// cannot be read.
std::unique_ptr<TrackReader> openImageTrackReader(const QString& path, QString* error);
