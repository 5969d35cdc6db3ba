#pragma once
#include "core/encode/MP3EncoderX.h"
#include "core/encode/OutputFormats.h"

// What the user chose for the files of an extraction: the format and its
// quality. As constructed it holds what the main window opens with: MP3 at
// 128 kbit/s, Stereo, Normal.
struct OutputSettings {
    EncoderKind format = Mp3Kind;
    // kbit/s. Ogg Vorbis: 0 is the encoder's default quality.
    int bitrate = 128;
    // MP3: the QualityLevel and ChannelMode codes.
    int qualityLevel = MP3EncoderX::NormalQuality;
    int channelMode = MP3EncoderX::Stereo;
    // WMA: the sample-rate code (0 8000 Hz ... 6 48000 Hz) and the channels.
    int sampleRateCode = 0;
    bool stereo = false;
};
