#include "core/convert/Mp3Options.h"

#include <algorithm>

namespace Mp3Options {

namespace {

// The slider moves to the rate's position when the table has it.
void showBitrate(int kbps, int& position, QString& caption) {
    if (const std::optional<int> found = positionOf(kbps))
        position = *found;
    caption = bitrateCaption(kbps);
}

void showFilter(int frequency, int width, int shownWhenOff, int widthShownForZero, bool& on, int& shownFrequency,
                int& shownWidth) {
    on = frequency >= 0;
    shownFrequency = on ? frequency : shownWhenOff;
    shownWidth = width == 0 ? widthShownForZero : width;
}

}  // namespace

int bitrateAt(int position) {
    return SliderBitrates[std::size_t(std::clamp(position, 0, int(SliderBitrates.size()) - 1))];
}

std::optional<int> positionOf(int kbps) {
    const auto found = std::find(SliderBitrates.begin(), SliderBitrates.end(), kbps);
    if (found == SliderBitrates.end())
        return std::nullopt;
    return int(found - SliderBitrates.begin());
}

QString bitrateCaption(int kbps) { return QStringLiteral("Current bitrate: %1 kbit").arg(kbps); }

void load(const Mp3Settings& s, Controls& c) {
    c.quality = s.EncodeQuality;
    showBitrate(s.CbrBitrate, c.bitratePosition, c.bitrateCaption);
    showBitrate(s.VbrMaxBitrate, c.vbrBitratePosition, c.vbrBitrateCaption);
    c.vbrQuality = s.VbrQuality;
    c.vbrMethodPosition = s.VbrMethod + 1;
    c.abrBitrate = s.AbrBitrate;
    c.channelModePosition = s.ChannelCount == 1 ? 0 : s.StereoMode;
    c.writeVbrHeader = s.WriteVbrHeader;
    c.enforceMinBitrate = s.EnforceMinBitrate;
    showFilter(s.HighpassFrequency, s.HighpassWidth, HighpassShownWhenOff, HighpassWidthShownForZero, c.highpass,
               c.highpassFrequency, c.highpassWidth);
    showFilter(s.LowpassFrequency, s.LowpassWidth, LowpassShownWhenOff, LowpassWidthShownForZero, c.lowpass,
               c.lowpassFrequency, c.lowpassWidth);
    c.athPosition = s.AthMode;
    c.emphasisPosition = s.Emphasis;
    c.crc = s.CrcProtection;
    c.blockTypeDiff = s.AllowBlockTypeDiff;
    c.bitReservoir = s.BitReservoir;
    c.shortBlocks = s.ShortBlocks;
    c.strictIso = s.StrictIso;
}

void write(const Controls& c, Mp3Settings& s) {
    s.VbrMethod = c.vbrMethodPosition - 1;
    s.CbrBitrate = bitrateAt(c.bitratePosition);
    s.VbrMaxBitrate = bitrateAt(c.vbrBitratePosition);
    s.AthMode = c.athPosition;
    if (c.channelModePosition != 0) {
        s.ChannelCount = 2;
        s.StereoMode = c.channelModePosition;
    } else {
        s.ChannelCount = 1;
    }
    s.Emphasis = c.emphasisPosition;
    s.WriteVbrHeader = c.writeVbrHeader;
    s.EnforceMinBitrate = c.enforceMinBitrate;
    s.CrcProtection = c.crc;
    s.AllowBlockTypeDiff = c.blockTypeDiff;
    s.BitReservoir = c.bitReservoir;
    s.ShortBlocks = c.shortBlocks;
    s.StrictIso = c.strictIso;
    s.AbrBitrate = c.abrBitrate;
    s.HighpassFrequency = c.highpass ? c.highpassFrequency : -1;
    s.LowpassFrequency = c.lowpass ? c.lowpassFrequency : -1;
    s.HighpassWidth = c.highpassWidth;
    s.LowpassWidth = c.lowpassWidth;
    s.VbrQuality = c.vbrQuality;
    s.dropPresetUnlessItsModeStands();
}

}  // namespace Mp3Options
