#include "core/player/OwnPlaybackVolume.h"

#include "core/player/PulseLibrary.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <unistd.h>
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Only called once the library is open (the main loop exists).
const PulseLibrary& pulse() { return *pulseLibrary(); }

// How long the connection and the first listing of streams may take.
constexpr pa_usec_t kConnectTimeout = 2 * PA_USEC_PER_SEC;

pa_volume_t toPulse(int percent) {
    return pa_volume_t(std::lround(double(std::clamp(percent, 0, 100)) * PA_VOLUME_NORM / 100.0));
}

int toPercent(const pa_cvolume& volume) {
    return std::clamp(int(std::lround(double(pulse().pa_cvolume_max(&volume)) * 100.0 / PA_VOLUME_NORM)), 0, 100);
}

bool isThisProcess(const pa_proplist* properties) {
    const char* pid = pulse().pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
    return pid && QByteArray(pid) == QByteArray::number(qint64(::getpid()));
}

// Lets go of an operation whose end nobody waits for (none when the
// connection has failed).
void release(pa_operation* operation) {
    if (operation)
        pulse().pa_operation_unref(operation);
}

// The main loop's lock is libpulse's own and out of ThreadSanitizer's sight
// (libpulse is not instrumented and its calls are not watched), so a
// sanitized build is told here where the state it guards changes hands.
// Elsewhere these do nothing.
void acquireLoopState([[maybe_unused]] pa_threaded_mainloop* loop) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(loop);
#endif
}

void releaseLoopState([[maybe_unused]] pa_threaded_mainloop* loop) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(loop);
#endif
}

// Holds the main loop's lock for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) {
        if (!loop_)
            return;
        pulse().pa_threaded_mainloop_lock(loop_);
        acquireLoopState(loop_);
    }
    ~LoopLock() {
        if (!loop_)
            return;
        releaseLoopState(loop_);
        pulse().pa_threaded_mainloop_unlock(loop_);
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// Waits, with the lock held, for the main loop's thread to signal; the lock
// is let go meanwhile.
void waitForSignal(pa_threaded_mainloop* loop) {
    releaseLoopState(loop);
    pulse().pa_threaded_mainloop_wait(loop);
    acquireLoopState(loop);
}

// Marks a callback of the main loop's thread, which libpulse runs with the
// lock held.
class InLoopCallback {
public:
    explicit InLoopCallback(pa_threaded_mainloop* loop) : loop_(loop) { acquireLoopState(loop_); }
    ~InLoopCallback() { releaseLoopState(loop_); }
    InLoopCallback(const InLoopCallback&) = delete;
    InLoopCallback& operator=(const InLoopCallback&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

}  // namespace

OwnPlaybackVolume::OwnPlaybackVolume(QObject* parent) : QObject(parent) {
    if (!pulseLibrary())
        return;
    loop_ = pulse().pa_threaded_mainloop_new();
    if (!loop_)
        return;
    if (!connectToServer())
        closeConnection();
}

OwnPlaybackVolume::~OwnPlaybackVolume() {
    if (!loop_)
        return;
    closeConnection();
    pulse().pa_threaded_mainloop_free(loop_);
}

// Stops the main loop's thread (no callback runs after) and lets go of the
// connection.
void OwnPlaybackVolume::closeConnection() {
    pulse().pa_threaded_mainloop_stop(loop_);
    acquireLoopState(loop_);
    if (context_) {
        pulse().pa_context_disconnect(context_);
        pulse().pa_context_unref(context_);
        context_ = nullptr;
    }
}

// Connects (never starting a server), lists this process's streams and
// watches them; false when no server answered in time.
bool OwnPlaybackVolume::connectToServer() {
    context_ = pulse().pa_context_new(pulse().pa_threaded_mainloop_get_api(loop_), "Sonvale mixer");
    if (!context_)
        return false;
    pulse().pa_context_set_state_callback(
        context_,
        [](pa_context*, void* self) {
            pulse().pa_threaded_mainloop_signal(static_cast<OwnPlaybackVolume*>(self)->loop_, 0);
        },
        this);
    if (pulse().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pulse().pa_threaded_mainloop_start(loop_) < 0)
        return false;
    LoopLock lock(loop_);
    if (!waitUntil(&OwnPlaybackVolume::connected))
        return false;
    watchStreams();
    return waitUntil(&OwnPlaybackVolume::listed);
}

// Waits, with the lock held, until `done` or a failure of the connection or
// the time allowed runs out.
bool OwnPlaybackVolume::waitUntil(bool (OwnPlaybackVolume::*done)() const) {
    timedOut_ = false;
    pa_time_event* timer = pulse().pa_context_rttime_new(
        context_, pulse().pa_rtclock_now() + kConnectTimeout,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            auto* volume = static_cast<OwnPlaybackVolume*>(self);
            InLoopCallback callback(volume->loop_);
            volume->timedOut_ = true;
            pulse().pa_threaded_mainloop_signal(volume->loop_, 0);
        },
        this);
    while (!(this->*done)() && !timedOut_ && PA_CONTEXT_IS_GOOD(pulse().pa_context_get_state(context_)))
        waitForSignal(loop_);
    if (timer)
        pulse().pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return (this->*done)() && PA_CONTEXT_IS_GOOD(pulse().pa_context_get_state(context_));
}

bool OwnPlaybackVolume::connected() const { return pulse().pa_context_get_state(context_) == PA_CONTEXT_READY; }

// Lists the streams there are and subscribes to their changes.
void OwnPlaybackVolume::watchStreams() {
    pulse().pa_context_set_subscribe_callback(
        context_,
        [](pa_context* context, pa_subscription_event_type_t event, std::uint32_t index, void* self) {
            auto* volume = static_cast<OwnPlaybackVolume*>(self);
            InLoopCallback callback(volume->loop_);
            if ((event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
                volume->streams_.erase(index);
                return;
            }
            release(pulse().pa_context_get_sink_input_info(
                context, index,
                [](pa_context*, const pa_sink_input_info* info, int, void* self) {
                    auto* volume = static_cast<OwnPlaybackVolume*>(self);
                    InLoopCallback callback(volume->loop_);
                    if (info)
                        volume->noticeStream(*info);
                },
                volume));
        },
        this);
    release(pulse().pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    release(pulse().pa_context_get_sink_input_info_list(
        context_,
        [](pa_context*, const pa_sink_input_info* info, int last, void* self) {
            auto* volume = static_cast<OwnPlaybackVolume*>(self);
            InLoopCallback callback(volume->loop_);
            if (info && isThisProcess(info->proplist)) {
                // A stream that played before the control existed gives the level.
                volume->streams_[info->index] = info->volume.channels;
                volume->volume_ = toPercent(info->volume);
                volume->muted_ = info->mute != 0;
            }
            if (last) {
                volume->listed_ = true;
                pulse().pa_threaded_mainloop_signal(volume->loop_, 0);
            }
        },
        this));
}

// On the main loop's thread: a stream that appeared or changed.
void OwnPlaybackVolume::noticeStream(const pa_sink_input_info& info) {
    if (!isThisProcess(info.proplist))
        return;
    if (!streams_.count(info.index)) {
        streams_[info.index] = info.volume.channels;
        applyLevel(info.index, info.volume.channels);
        return;
    }
    const int volume = toPercent(info.volume);
    const bool muted = info.mute != 0;
    if (volume == volume_ && muted == muted_)
        return;
    volume_ = volume;
    muted_ = muted;
    QMetaObject::invokeMethod(this, &OwnPlaybackVolume::changedOutside, Qt::QueuedConnection);
}

void OwnPlaybackVolume::applyLevel(std::uint32_t stream, int channels) {
    pa_cvolume volume;
    pulse().pa_cvolume_set(&volume, unsigned(channels), toPulse(volume_));
    release(pulse().pa_context_set_sink_input_volume(context_, stream, &volume, nullptr, nullptr));
    release(pulse().pa_context_set_sink_input_mute(context_, stream, muted_, nullptr, nullptr));
}

bool OwnPlaybackVolume::available() const {
    if (!context_)
        return false;
    LoopLock lock(loop_);
    return connected();
}

int OwnPlaybackVolume::volume() const {
    if (!available())
        return 0;
    LoopLock lock(loop_);
    return volume_;
}

bool OwnPlaybackVolume::muted() const {
    if (!available())
        return false;
    LoopLock lock(loop_);
    return muted_;
}

void OwnPlaybackVolume::setVolume(int percent) {
    if (!available())
        return;
    LoopLock lock(loop_);
    volume_ = std::clamp(percent, 0, 100);
    for (const auto& [stream, channels] : streams_)
        applyLevel(stream, channels);
}

void OwnPlaybackVolume::setMuted(bool muted) {
    if (!available())
        return;
    LoopLock lock(loop_);
    muted_ = muted;
    for (const auto& [stream, channels] : streams_)
        applyLevel(stream, channels);
}
