#include "core/convert/OggOptions.h"

#include "core/convert/AudioFile.h"

#include <algorithm>

namespace OggSliders {

int bitrateAt(int position) {
    return Bitrates[std::size_t(std::clamp(position - FirstPosition, 0, int(Bitrates.size()) - 1))];
}

std::optional<int> positionOf(int kbps) {
    const auto found = std::find(Bitrates.begin(), Bitrates.end(), kbps);
    if (found == Bitrates.end())
        return std::nullopt;
    return FirstPosition + int(found - Bitrates.begin());
}

QString qualityTip(int hundredths) { return QLatin1Char(' ') + QString::number(hundredths / 100.0); }

}  // namespace OggSliders

void sendOggOptions(const OggOptions& options, AudioFile& writer) {
    constexpr int kSampleRate = 44100;
    constexpr int kChannels = 2;
    if (options.QualityEnabled) {
        int16_t quality = options.Quality;
        writer.SetVorbis(kSampleRate, kChannels, 128, -1, -1, quality);
    } else if (options.VbrEnabled) {
        writer.SetVorbis(kSampleRate, kChannels, options.Bitrate, options.MinBitrate, options.MaxBitrate);
    } else {
        writer.SetVorbis(kSampleRate, kChannels, options.Bitrate);
    }
}
