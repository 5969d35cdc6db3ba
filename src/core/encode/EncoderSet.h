#pragma once
#include "core/encode/MP3EncoderX.h"
#include "core/encode/OutputSettings.h"
#include "core/encode/VorbisEncoderX.h"
#include "core/encode/WMAEncoderX.h"

// The encoders an extraction hands to the CD engine, one per encoded format
// (WAVE needs none: the engine writes it itself).
class EncoderSet {
public:
    MP3EncoderX MP3EncoderX1;
    VorbisEncoderX VorbisEncoderX1;
    WMAEncoderX WMAEncoderX1;

    // The format's encoder; none for WAVE.
    EncoderObject* encoderFor(EncoderKind kind);
    // Writes the settings into the chosen format's encoder (the others keep
    // theirs) and returns it; none for WAVE.
    EncoderObject* configure(const OutputSettings& settings);
};
