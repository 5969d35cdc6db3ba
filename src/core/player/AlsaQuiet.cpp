#include "core/player/AlsaQuiet.h"

#include <alsa/asoundlib.h>

namespace {
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void silenceAlsaErrors() { snd_lib_error_set_handler(dropAlsaMessage); }
