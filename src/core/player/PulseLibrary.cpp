#include "core/player/PulseLibrary.h"

#include <dlfcn.h>

namespace {

const PulseLibrary* openPulseLibrary() {
    // Stays open to the end: its threads and callbacks may run that long.
    void* handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    static PulseLibrary library;
    bool complete = true;
#define SONVALE_PULSE_BIND(name)                                                  \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));     \
    complete = complete && library.name != nullptr;
    SONVALE_PULSE_FUNCTIONS(SONVALE_PULSE_BIND)
#undef SONVALE_PULSE_BIND
    if (!complete) {
        dlclose(handle);
        return nullptr;
    }
    return &library;
}

}  // namespace

const PulseLibrary* pulseLibrary() {
    static const PulseLibrary* const library = openPulseLibrary();
    return library;
}
