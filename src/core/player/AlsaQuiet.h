#pragma once

// ALSA reports a missing device or control on stderr; to this program that is
// an ordinary state (no sound card, no server), so its messages are dropped.
void silenceAlsaErrors();
