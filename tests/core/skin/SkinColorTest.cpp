#include "core/skin/SkinColor.h"

#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(SkinColor, ReadsOnlyHashAndSixHexDigits) {
    const std::vector<std::pair<QString, std::optional<SkinColor>>> cases = {
        {"#000000", SkinColor{0, 0, 0}},
        {"#ffffff", SkinColor{255, 255, 255}},
        {"#1A2b3C", SkinColor{0x1a, 0x2b, 0x3c}},
        {"#c8d5e3", SkinColor{0xc8, 0xd5, 0xe3}},
        {"", std::nullopt},
        {"#fff", std::nullopt},
        {"#1234567", std::nullopt},
        {"123456", std::nullopt},
        {"#12345g", std::nullopt},
        {"# 12345", std::nullopt},
        {"#+12345", std::nullopt},
        {"#-12345", std::nullopt},
        {QString::fromUtf8("#١٢٣٤٥٦"), std::nullopt},  // digits of another script
        {"red", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseSkinColor(text), expected) << text.toStdString();
}

TEST(SkinColor, NameIsLowerCaseHashHex) {
    EXPECT_EQ(SkinColorName(SkinColor{0x0a, 0xb0, 0xff}), "#0ab0ff");
    for (const char* name : {"#000000", "#ffffff", "#2d6fb8", "#010203"})
        EXPECT_EQ(SkinColorName(*ParseSkinColor(QString::fromLatin1(name))), QString::fromLatin1(name));
}

TEST(SkinColor, HsvRoundTripKeepsEveryChannel) {
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const SkinColor color{r, g, b};
                ASSERT_EQ(FromHsv(ToHsv(color)), color) << r << "," << g << "," << b;
            }
}

TEST(SkinColor, HsvOfKnownColours) {
    const HsvColor red = ToHsv(SkinColor{255, 0, 0});
    EXPECT_DOUBLE_EQ(red.hue, 0);
    EXPECT_DOUBLE_EQ(red.saturation, 1);
    EXPECT_DOUBLE_EQ(red.value, 1);
    EXPECT_DOUBLE_EQ(ToHsv(SkinColor{0, 255, 0}).hue, 120);
    EXPECT_DOUBLE_EQ(ToHsv(SkinColor{0, 0, 255}).hue, 240);
    EXPECT_DOUBLE_EQ(ToHsv(SkinColor{255, 0, 255}).hue, 300);
    EXPECT_DOUBLE_EQ(ToHsv(SkinColor{128, 128, 128}).saturation, 0);
}

TEST(SkinColor, NormalizedHueWrapsEveryWholeNumber) {
    const std::vector<std::pair<qint64, int>> cases = {
        {0, 0}, {359, 359}, {360, 0}, {361, 1}, {720, 0}, {-1, 359}, {-360, 0}, {-361, 359},
        {std::numeric_limits<int>::max(), 127}, {std::numeric_limits<int>::min(), 232},
    };
    for (const auto& [degrees, expected] : cases)
        EXPECT_EQ(NormalizedHue(degrees), expected) << degrees;
}

double HueDistance(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// Every colour with a hue turns by the number of degrees asked; saturation
// and value stay, up to the rounding of 8-bit channels.
TEST(SkinColor, ShiftHueTurnsTheHueAndKeepsTheRest) {
    for (const int degrees : {1, 17, 90, 120, 181, 270, 359, -45})
        for (int r = 0; r < 256; r += 51)
            for (int g = 0; g < 256; g += 51)
                for (int b = 0; b < 256; b += 51) {
                    const SkinColor color{r, g, b};
                    const HsvColor before = ToHsv(color);
                    const HsvColor after = ToHsv(ShiftHue(color, degrees));
                    const double chroma = before.saturation * before.value * 255;
                    if (chroma < 50)  // a hue of few channel steps cannot be turned exactly
                        continue;
                    EXPECT_NEAR(HueDistance(after.hue, before.hue + degrees), 0, 2.5)
                        << r << "," << g << "," << b << " by " << degrees;
                    EXPECT_NEAR(after.saturation, before.saturation, 0.02);
                    EXPECT_NEAR(after.value, before.value, 0.005);
                }
}

TEST(SkinColor, ShiftHueLeavesGreysAndWholeTurnsAlone) {
    for (const SkinColor grey : {SkinColor{0, 0, 0}, SkinColor{128, 128, 128}, SkinColor{255, 255, 255}})
        EXPECT_EQ(ShiftHue(grey, 90), grey);
    const SkinColor blue{0x2d, 0x6f, 0xb8};
    EXPECT_EQ(ShiftHue(blue, 0), blue);
    EXPECT_EQ(ShiftHue(blue, 360), blue);
    EXPECT_EQ(ShiftHue(blue, -720), blue);
    EXPECT_EQ(ShiftHue(SkinColor{255, 0, 0}, 120), (SkinColor{0, 255, 0}));
    EXPECT_EQ(ShiftHue(SkinColor{255, 0, 0}, -120), (SkinColor{0, 0, 255}));
}

}  // namespace
