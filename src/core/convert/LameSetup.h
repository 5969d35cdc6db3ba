#pragma once
// How Mp3Settings become LAME's own settings. Used by the MP3 writer, by the
// writer's description of its MP3 output and by the presets.
#include "core/convert/Mp3Settings.h"

struct lame_global_struct;

// Gives `lame` (fresh from lame_init) the settings for an input of
// `sampleRate` Hz and `channels` channels and runs lame_init_params; false
// when LAME refuses them.
bool setUpLame(lame_global_struct* lame, const Mp3Settings& settings, int sampleRate, int channels);

// Mp3Settings::VbrMethod for a vbr_mode of LAME.
int vbrMethodOfLame(int lameVbrMode);
