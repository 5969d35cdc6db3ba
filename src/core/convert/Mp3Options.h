#pragma once
// The rules of the MP3 options dialog that need no widget: the bit-rate
// sliders' table, what the controls of its tabs "General", "Filtering",
// "VBR" and "Expert" show for the writer's Mp3Settings, and what they write
// back.
#include "core/convert/Mp3Settings.h"

#include <QString>
#include <array>
#include <optional>

namespace Mp3Options {

// Slider position to kbit/s, for both bit-rate sliders; 40 and 80 are not
// among them.
inline constexpr std::array<int, 15> SliderBitrates = {8, 16, 24, 32, 48, 56, 64, 96, 112, 128, 160, 192, 224, 256, 320};
int bitrateAt(int position);
std::optional<int> positionOf(int kbps);
// "Current bitrate: 128 kbit"
QString bitrateCaption(int kbps);

// What a filter shows while it is off, and for a width of 0.
inline constexpr int HighpassShownWhenOff = 30;
inline constexpr int LowpassShownWhenOff = 15160;
inline constexpr int HighpassWidthShownForZero = 5;
inline constexpr int LowpassWidthShownForZero = 760;

// The values of the controls of the four tabs.
struct Controls {
    int bitratePosition = 0;     // sldrBitrate
    QString bitrateCaption;      // the frame "Bitrate"
    int quality = 0;             // sldrQuality
    int channelModePosition = 0; // cmbChMode: 0 "Mono", 1..4 the stereo modes
    bool highpass = false;       // chHFilt
    int highpassFrequency = 0;   // Slider1
    int highpassWidth = 0;       // udHFiltW
    bool lowpass = false;        // chLFilt
    int lowpassFrequency = 0;    // udLFiltF
    int lowpassWidth = 0;        // udLFiltW
    int vbrMethodPosition = 0;   // cmbVBRCodingMethod: VbrMethod + 1
    int vbrBitratePosition = 0;  // sldrVbrBitrate
    QString vbrBitrateCaption;   // lblVbrBitrate
    bool writeVbrHeader = false;     // chWriteVBRHeader
    bool enforceMinBitrate = false;  // chStrictlyEnforceMinBitrate
    int vbrQuality = 0;          // udVbrQuality
    int abrBitrate = 0;          // udAbrBitrate
    bool crc = false;            // chErrorProtection
    bool strictIso = false;      // chStrictlyISOCompliance
    bool blockTypeDiff = false;  // chBlockType
    bool shortBlocks = false;    // chShortBlocks
    bool bitReservoir = false;   // chBitReservoir
    int athPosition = 0;         // cmbATHControl
    int emphasisPosition = 0;    // cmbEmphasis
};

// The controls for the settings. A bit rate the table lacks leaves its
// slider where it was (its caption still names the rate); a filter that is
// off shows its "off" frequency unchecked; a width of 0 shows as 5 or 760.
void load(const Mp3Settings& settings, Controls& controls);
// Every value the four tabs hold, whichever of them shows, except the
// encoder quality (written when its slider moves). "Mono" writes the
// channel count alone. A preset the settings came from stays only while
// its mode does.
void write(const Controls& controls, Mp3Settings& settings);

}  // namespace Mp3Options
