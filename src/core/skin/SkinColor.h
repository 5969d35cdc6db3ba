#pragma once
#include <QString>
#include <QStringView>
#include <optional>

// A colour of a skin as its three 8-bit channels, and the hue arithmetic the
// skins need. Plain data: the windows turn it into their own colour type.
struct SkinColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const SkinColor&) const = default;
};

// A colour as hue (degrees, 0 up to 360), saturation and value (0 to 1).
struct HsvColor {
    double hue = 0;
    double saturation = 0;
    double value = 0;
};

// "#rrggbb" (hexadecimal digits in either case); nothing for any other text.
std::optional<SkinColor> ParseSkinColor(QStringView text);
// "#rrggbb" in lower case.
QString SkinColorName(SkinColor color);

HsvColor ToHsv(SkinColor color);
// Channels rounded to the nearest whole number.
SkinColor FromHsv(HsvColor color);

// Any whole number of degrees brought into 0..359.
int NormalizedHue(qint64 degrees);
// The colour with its hue turned by `degrees`; saturation and value stay.
// Greys have no hue and stay as they are.
SkinColor ShiftHue(SkinColor color, int degrees);
