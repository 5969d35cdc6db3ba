#include "core/skin/SkinColor.h"

#include <algorithm>
#include <cmath>

namespace {

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

}  // namespace

std::optional<SkinColor> ParseSkinColor(QStringView text) {
    if (text.size() != 7 || text.front() != QLatin1Char('#'))
        return std::nullopt;
    const QStringView digits = text.mid(1);
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    const auto channel = [digits](int i) { return digits.mid(2 * i, 2).toInt(nullptr, 16); };
    return SkinColor{channel(0), channel(1), channel(2)};
}

QString SkinColorName(SkinColor color) {
    return QStringLiteral("#%1%2%3")
        .arg(color.red, 2, 16, QLatin1Char('0'))
        .arg(color.green, 2, 16, QLatin1Char('0'))
        .arg(color.blue, 2, 16, QLatin1Char('0'));
}

HsvColor ToHsv(SkinColor color) {
    const double r = color.red / 255.0;
    const double g = color.green / 255.0;
    const double b = color.blue / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double chroma = max - min;
    HsvColor hsv;
    hsv.value = max;
    hsv.saturation = max > 0 ? chroma / max : 0;
    if (chroma > 0) {
        double sector;
        if (max == r)
            sector = std::fmod((g - b) / chroma, 6.0);
        else if (max == g)
            sector = (b - r) / chroma + 2;
        else
            sector = (r - g) / chroma + 4;
        hsv.hue = sector * 60;
        if (hsv.hue < 0)
            hsv.hue += 360;
    }
    return hsv;
}

SkinColor FromHsv(HsvColor color) {
    const double hue = std::fmod(std::fmod(color.hue, 360.0) + 360.0, 360.0);
    const double chroma = color.value * color.saturation;
    const double sector = hue / 60;
    const double x = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(sector)) {
    case 0: r = chroma; g = x; break;
    case 1: r = x; g = chroma; break;
    case 2: g = chroma; b = x; break;
    case 3: g = x; b = chroma; break;
    case 4: r = x; b = chroma; break;
    default: r = chroma; b = x; break;
    }
    const double m = color.value - chroma;
    const auto channel = [m](double c) { return std::clamp(int(std::lround((c + m) * 255)), 0, 255); };
    return SkinColor{channel(r), channel(g), channel(b)};
}

int NormalizedHue(qint64 degrees) { return int(((degrees % 360) + 360) % 360); }

SkinColor ShiftHue(SkinColor color, int degrees) {
    const int turn = NormalizedHue(degrees);
    HsvColor hsv = ToHsv(color);
    if (turn == 0 || hsv.saturation == 0)
        return color;
    hsv.hue += turn;
    return FromHsv(hsv);
}
