#pragma once
// The Ogg Vorbis options dialog's choice and how it reaches the writer: a
// nominal bit rate alone, with a minimum and maximum (VBR), or a quality.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class AudioFile;

struct OggOptions {
    int16_t Bitrate = 128;     // kbit/s, nominal
    int16_t MinBitrate = 128;  // kbit/s, with VbrEnabled
    int16_t MaxBitrate = 128;  // kbit/s, with VbrEnabled
    bool VbrEnabled = false;
    int16_t Quality = 300;     // hundredths, 0 to 1000
    bool QualityEnabled = false;  // takes precedence over VbrEnabled
};

namespace OggSliders {

// The three bit-rate sliders run from 1 to 6: 112, 128, 160, 192, 256, 320.
inline constexpr int FirstPosition = 1;
inline constexpr std::array<int, 6> Bitrates = {112, 128, 160, 192, 256, 320};
int bitrateAt(int position);
std::optional<int> positionOf(int kbps);
// The quality slider's tooltip: a blank and the quality (350: " 3.5").
QString qualityTip(int hundredths);

}  // namespace OggSliders

// Sends the choice to the writer, always for 44100 Hz stereo: with a
// quality SetVorbis(44100, 2, 128, -1, -1, Quality); else with VBR the
// five-argument form; else the nominal bit rate alone.
void sendOggOptions(const OggOptions& options, AudioFile& writer);
