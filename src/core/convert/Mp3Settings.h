#pragma once
#include <QString>

// The MP3 writer's settings: LAME's own settings under the names the MP3
// options dialog uses, starting from LAME's defaults. Frequencies and widths
// follow LAME's convention: 0 lets LAME choose, a negative frequency turns
// the filter off.
struct Mp3Settings {
    // kbit/s (LAME's default). Constant bit rate: the rate. VBR and ABR: the
    // floor that EnforceMinBitrate keeps.
    int CbrBitrate = 128;
    int VbrMaxBitrate = 320;  // kbit/s, the highest rate VBR and ABR may use
    int VbrQuality = 4;       // 0 (best) .. 9
    // -1 constant bit rate, 0 LAME's default VBR, 1 old (rh), 2 new (mt),
    // 3 mtrh, 4 ABR.
    int VbrMethod = -1;
    int AbrBitrate = 128;  // kbit/s, 4..320
    int ChannelCount = 2;  // 1 mono, 2 by StereoMode
    int StereoMode = 2;    // 1 stereo, 2 joint, 3 forced joint, 4 dual channels
    int EncodeQuality = 3;  // 0 (best) .. 9 (fastest); LAME's default
    bool WriteVbrHeader = true;  // the Xing (VBR, ABR) or Info (CBR) frame with LAME's tag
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
    // The LAME preset (a preset_mode of lame.h, 0 none) the settings come
    // from. LAME applies it before the settings above, which override what
    // it set; it adds its tuning of LAME's inner workings and is named in
    // LAME's tag.
    int LamePreset = 0;

    // The options of the dialog's "Preset" tab, 2 to 11, and of its
    // "Alt-Preset" tab, 1 to 5: LAME's defaults, then that LAME preset read
    // back from LAME. Any other number leaves the settings as they are.
    void SelectPreset(int n);
    void SelectAltPreset(int n);
    // Once other values are written over a preset's: the preset stays only
    // while its mode does (the VBR method and its bit rate or quality);
    // otherwise it would tune, and be named in the tag of, an encoding it
    // does not describe.
    void dropPresetUnlessItsModeStands();

    bool operator==(const Mp3Settings&) const = default;
};

// "MPEG Layer 3, 44.100 kHz, 128 kbit/s, Joint Stereo" and the like: what
// LAME makes of the settings for an input of `sampleRate` Hz and `channels`
// channels.
QString describeMp3Settings(const Mp3Settings& settings, int sampleRate, int channels);
