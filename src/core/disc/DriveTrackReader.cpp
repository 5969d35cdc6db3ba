#include "core/disc/TrackReader.h"

#include "core/disc/OpenDisc.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

namespace {

constexpr int kSectorBytes = CDIO_CD_FRAMESIZE_RAW;  // 2352
constexpr int kSectorSamples = kSectorBytes / 2;     // int16 samples
constexpr int kMaxDirectRead = 25;                   // cdio_cddap_read's limit
constexpr int kRetries = 20;
constexpr int kFailAfterBadSectors = 75;             // consecutive sectors paranoia reported errors for

// paranoia's callback carries no user data: each reader thread keeps its
// state for the sector being read here.
//
// paranoia can spend a very long time on one sector of a scratched disc.
// The callback is the only place that runs meanwhile, so it is where a read
// is abandoned on cancel: it leaves paranoia with a longjmp back to
// guardedParanoiaRead; only C frames (libcdio-paranoia) lie between. The
// callback runs between paranoia's steps, never inside a list update, so the
// object can still be freed; it is not read through again.
struct ReadGuard {
    std::jmp_buf env;
    bool armed = false;
    int readErrors = 0;
    const std::atomic<bool>* cancel = nullptr;
};
thread_local ReadGuard t_guard;

void paranoiaCallback(long /*inpos*/, paranoia_cb_mode_t mode) {
    ReadGuard& g = t_guard;
    if (mode == PARANOIA_CB_READERR)
        ++g.readErrors;
    if (g.armed && g.cancel && g.cancel->load()) {
        g.armed = false;
        std::longjmp(g.env, 1);
    }
}

// One sector through paranoia; nullptr and *abandoned when the read was
// given up on cancel. No C++ object with a destructor lives here.
int16_t* guardedParanoiaRead(cdrom_paranoia_t* p, const std::atomic<bool>* cancel, bool* abandoned) {
    ReadGuard& g = t_guard;
    g.readErrors = 0;
    g.cancel = cancel;
    *abandoned = false;
    if (setjmp(g.env) != 0) {
        *abandoned = true;
        return nullptr;
    }
    g.armed = true;
    int16_t* data = cdio_paranoia_read_limited(p, paranoiaCallback, kRetries);
    g.armed = false;
    return data;
}

int paranoiaFlags(JitterCorrection jitterMode) {
    switch (jitterMode) {
    case JitterCorrection::OnReadError:
        return PARANOIA_MODE_OVERLAP | PARANOIA_MODE_VERIFY;
    case JitterCorrection::Always:
        return PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP;
    case JitterCorrection::Never:
        break;
    }
    return PARANOIA_MODE_DISABLE;
}

class DriveTrackReader : public TrackReader {
public:
    DriveTrackReader(JitterCorrection jitterMode, const std::atomic<bool>& cancel)
        : jitterMode_(jitterMode), cancel_(cancel) {}

    ~DriveTrackReader() override {
        if (paranoia_)
            cdio_paranoia_free(paranoia_);
        if (drive_)
            cdio_cddap_close_no_free_cdio(drive_);
        if (cdio_)
            cdio_destroy(cdio_);
    }

    // The disc through libcdio-paranoia's reader; false when it cannot be read.
    bool open(const QString& device) {
        cdio_ = openDrive(device);
        if (!cdio_)
            return false;
        drive_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
        if (!drive_)
            return false;
        cdio_cddap_verbose_set(drive_, CDDA_MESSAGE_FORGETIT, CDDA_MESSAGE_FORGETIT);
        if (cdio_cddap_open(drive_) != 0) {
            cdio_cddap_close_no_free_cdio(drive_);
            drive_ = nullptr;
            return false;
        }
        if (jitterMode_ != JitterCorrection::Never)
            newParanoia();
        return true;
    }

    bool holds(int track, long first, long end) const override {
        const track_t tracks = cdio_cddap_tracks(drive_);
        const auto t = static_cast<track_t>(track);
        return track >= 1 && track <= tracks && cdio_cddap_track_audiop(drive_, t) == 1 &&
               cdio_cddap_track_firstsector(drive_, t) == first && end - 1 <= cdio_cddap_track_lastsector(drive_, t);
    }

    void beginTrack(long first) override {
        badRun_ = 0;
        if (paranoia_)
            cdio_paranoia_seek(paranoia_, first, SEEK_SET);
    }

    bool read(long sector, long count, int16_t* out, long* failedAt) override {
        long done = 0;
        while (done < count) {
            if (cancel_)
                return false;
            *failedAt = sector + done;
            const long got = paranoia_ ? readThroughParanoia(out + done * kSectorSamples)
                                       : readDirect(sector + done, std::min<long>(kMaxDirectRead, count - done),
                                                    out + done * kSectorSamples);
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    }

private:
    void newParanoia() {
        paranoia_ = cdio_paranoia_init(drive_);
        if (paranoia_)
            cdio_paranoia_modeset(paranoia_, paranoiaFlags(jitterMode_));
    }

    // Up to `want` sectors straight from the drive, tried again on an error;
    // the sectors read, 0 on failure.
    long readDirect(long sector, long want, int16_t* out) {
        long got = -1;
        for (int attempt = 0; attempt <= kRetries && got <= 0 && !cancel_; ++attempt)
            got = cdio_cddap_read(drive_, out, sector, want);
        return got <= 0 ? 0 : std::min(got, want);
    }

    // The next sector through paranoia: 1, or 0 on failure. A read given up
    // on cancel leaves that paranoia object behind; the next track gets a
    // fresh one.
    long readThroughParanoia(int16_t* out) {
        bool abandoned = false;
        int16_t* data = guardedParanoiaRead(paranoia_, &cancel_, &abandoned);
        if (abandoned) {
            cdio_paranoia_free(paranoia_);
            newParanoia();
            return 0;
        }
        if (!data)
            return 0;
        badRun_ = t_guard.readErrors > 0 ? badRun_ + 1 : 0;
        if (badRun_ >= kFailAfterBadSectors)
            return 0;
        std::memcpy(out, data, kSectorBytes);
        return 1;
    }

    JitterCorrection jitterMode_;
    const std::atomic<bool>& cancel_;
    CdIo_t* cdio_ = nullptr;
    cdrom_drive_t* drive_ = nullptr;
    cdrom_paranoia_t* paranoia_ = nullptr;
    int badRun_ = 0;
};

}  // namespace

std::unique_ptr<TrackReader> openDriveTrackReader(const QString& device, JitterCorrection jitterMode,
                                                  const std::atomic<bool>& cancel, QString* error) {
    auto reader = std::make_unique<DriveTrackReader>(jitterMode, cancel);
    if (!reader->open(device)) {
        *error = QStringLiteral("the drive holds no audio disc it can read");
        return nullptr;
    }
    return reader;
}
