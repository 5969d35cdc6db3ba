#pragma once
// libpulse, the sound server's client library, opened when the program's
// own playback volume is first wanted rather than with the program: it
// brings a score of libraries (X11, D-Bus, systemd, gcrypt among them) that
// the command line's tag and header commands would otherwise load and
// relocate on every call, for nothing.
#include <pulse/pulseaudio.h>

// The libpulse functions the program calls, under their own names.
#define SONVALE_PULSE_FUNCTIONS(F)                                                                          \
    F(pa_context_connect)                                                                                   \
    F(pa_context_disconnect)                                                                                \
    F(pa_context_get_sink_input_info)                                                                       \
    F(pa_context_get_sink_input_info_list)                                                                  \
    F(pa_context_get_state)                                                                                 \
    F(pa_context_new)                                                                                       \
    F(pa_context_rttime_new)                                                                                \
    F(pa_context_set_sink_input_mute)                                                                       \
    F(pa_context_set_sink_input_volume)                                                                     \
    F(pa_context_set_state_callback)                                                                        \
    F(pa_context_set_subscribe_callback)                                                                    \
    F(pa_context_subscribe)                                                                                 \
    F(pa_context_unref)                                                                                     \
    F(pa_cvolume_max)                                                                                       \
    F(pa_cvolume_set)                                                                                       \
    F(pa_operation_unref)                                                                                   \
    F(pa_proplist_gets)                                                                                     \
    F(pa_rtclock_now)                                                                                       \
    F(pa_threaded_mainloop_free)                                                                            \
    F(pa_threaded_mainloop_get_api)                                                                         \
    F(pa_threaded_mainloop_lock)                                                                            \
    F(pa_threaded_mainloop_new)                                                                             \
    F(pa_threaded_mainloop_signal)                                                                          \
    F(pa_threaded_mainloop_start)                                                                           \
    F(pa_threaded_mainloop_stop)                                                                            \
    F(pa_threaded_mainloop_unlock)                                                                          \
    F(pa_threaded_mainloop_wait)

struct PulseLibrary {
#define SONVALE_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    SONVALE_PULSE_FUNCTIONS(SONVALE_PULSE_MEMBER)
#undef SONVALE_PULSE_MEMBER
};

// The library, opened on the first call (any thread); nullptr when it is
// not installed or lacks one of the functions.
const PulseLibrary* pulseLibrary();
