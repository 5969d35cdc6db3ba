#pragma once
#include <QString>

// The MP3 writer's settings: LAME's own settings under the names the MP3
// options dialog uses, starting from LAME's defaults. Frequencies and widths
// follow LAME's convention: 0 lets LAME choose, a negative frequency turns
// the filter off.
struct Mp3Settings {
    int CbrBitrate = 128;     // kbit/s (LAME's default)
    int VbrMaxBitrate = 320;  // kbit/s, the highest rate VBR may use
    int VbrQuality = 4;       // 0 (best) .. 9
    // -1 constant bit rate, 0 LAME's default VBR, 1 old (rh), 2 new (mt),
    // 3 mtrh, 4 ABR.
    int VbrMethod = -1;
    int AbrBitrate = 128;  // kbit/s, 4..320
    int ChannelCount = 2;  // 1 mono, 2 by StereoMode
    int StereoMode = 2;    // 1 stereo, 2 joint, 3 forced joint, 4 dual channels
    int EncodeQuality = 3;  // 0 (best) .. 9 (fastest); LAME's default
    bool WriteVbrHeader = true;
    bool EnforceMinBitrate = false;
    bool CrcProtection = false;
    bool AllowBlockTypeDiff = false;
    bool BitReservoir = true;
    bool ShortBlocks = true;
    bool StrictIso = false;
    int HighpassFrequency = 0;  // Hz
    int LowpassFrequency = 0;   // Hz
    int HighpassWidth = 0;      // Hz
    int LowpassWidth = 0;       // Hz
    int AthMode = 0;   // 0 default, 1 only the ATH, 2 no ATH, 3 ATH for short blocks only
    int Emphasis = 0;  // 0 none, 1 50/15 microseconds, 2 CCITT J.17

    bool operator==(const Mp3Settings&) const = default;
};

// "MPEG Layer 3, 44.100 kHz, 128 kbit/s, Joint Stereo" and the like: the
// settings as the writer describes them, for an output at `sampleRate`.
QString describeMp3Settings(const Mp3Settings& settings, int sampleRate, int channels);
