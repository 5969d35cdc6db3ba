/*
 * Tests the pure rules behind the progress bar: the caption text for each format, the filled
 * rectangle for a value, the value under a point, which mouse pointer numbers are known and which
 * caption colour reads on a background. Each rule takes plain numbers and sizes, so the tables
 * check them without a widget. Caption and FilledRect take the range width, while ValueAt takes
 * Min and Max.
 */
#include "gui/controls/ProgressBarRules.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace ProgressBarRules;

struct CaptionCase {
    int min, max, value, format;
    QString custom;
    QString expected;
};
// Gives gtest a readable name for a failing case instead of a byte dump.
void PrintTo(const CaptionCase& c, std::ostream* out) { *out << "format " << c.format << ", " << c.value << " in " << c.min << ".." << c.max; }

class CaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTest, ShowsWhatTheFormatAsksFor) {
    const CaptionCase& c = GetParam();
    // The width is computed in 64 bits so Max minus Min cannot overflow int even for extreme
    // bounds.
    EXPECT_EQ(Caption(c.format, c.value, c.min, qint64(c.max) - c.min, c.custom), c.expected)
        << "format " << c.format << ", value " << c.value << " in " << c.min << ".." << c.max;
}

// Worked cases: 70 in 20..120 shows as 70% under format 2 but as 50% under format 5, because 70
// lies 50 above Min in a width of 100. 1 of 0..8 is 12.5, which format 2 rounds to 13% and format
// 4 writes as 12.50%. Format 1 prints the raw value, negatives included. Format 99 shows the
// custom text, while 0, 8 and -1 give an empty caption.
INSTANTIATE_TEST_SUITE_P(
    Formats, CaptionTest,
    testing::Values(CaptionCase{0, 100, 42, 0, "x", ""},
                    CaptionCase{0, 100, 42, 1, "", "42"},
                    CaptionCase{-50, 50, -7, 1, "", "-7"},
                    CaptionCase{0, 100, 50, 2, "", "50%"},
                    // Formats 2..4 divide the value, 5..7 its distance from Min.
                    CaptionCase{20, 120, 70, 2, "", "70%"},
                    CaptionCase{20, 120, 70, 5, "", "50%"},
                    CaptionCase{-50, 50, 0, 2, "", "0%"},
                    CaptionCase{-50, 50, 0, 5, "", "50%"},
                    CaptionCase{0, 3, 1, 3, "", "33.3%"},
                    CaptionCase{0, 3, 2, 4, "", "66.67%"},
                    CaptionCase{0, 8, 1, 2, "", "13%"},
                    CaptionCase{0, 8, 1, 4, "", "12.50%"},
                    CaptionCase{10, 13, 11, 6, "", "33.3%"},
                    CaptionCase{10, 13, 12, 7, "", "66.67%"},
                    CaptionCase{0, 100, 150, 2, "", "150%"},
                    CaptionCase{0, 100, 42, 99, "Track 3", "Track 3"},
                    CaptionCase{0, 100, 42, 8, "x", ""},
                    CaptionCase{0, 100, 42, -1, "x", ""}));

struct FilledCase {
    int orientation;
    QSize inner;
    int min, max, value;
    QRect expected;
};
void PrintTo(const FilledCase& c, std::ostream* out) { *out << "orientation " << c.orientation << ", " << c.value << " in " << c.min << ".." << c.max; }

class FilledRectTest : public testing::TestWithParam<FilledCase> {};

TEST_P(FilledRectTest, CoversTheShareOfTheValue) {
    const FilledCase& c = GetParam();
    // Horizontal bars fill from the left edge; vertical bars fill from the bottom, so the
    // rectangle's top is the inner height minus the filled length.
    EXPECT_EQ(FilledRect(c.orientation, c.inner, c.value, c.min, qint64(c.max) - c.min),
              c.expected);
}

// 1 of 0..3 covers 200/3 = 66.7 pixels, rounded to 67. On the 100 pixel vertical bar, 25 of 100
// gives height 25 starting at y 75. Orientation 2 yields a null rect.
INSTANTIATE_TEST_SUITE_P(
    Shares, FilledRectTest,
    testing::Values(FilledCase{Horizontal, {200, 20}, 0, 100, 50, {0, 0, 100, 20}},
                    FilledCase{Horizontal, {200, 20}, 0, 100, 0, {0, 0, 0, 20}},
                    FilledCase{Horizontal, {200, 20}, 0, 100, 100, {0, 0, 200, 20}},
                    FilledCase{Horizontal, {200, 20}, 20, 120, 70, {0, 0, 100, 20}},
                    FilledCase{Horizontal, {200, 20}, 0, 3, 1, {0, 0, 67, 20}},
                    // A value left above a lowered Max fills the whole length.
                    FilledCase{Horizontal, {200, 20}, 0, 100, 150, {0, 0, 200, 20}},
                    FilledCase{Vertical, {20, 100}, 0, 100, 25, {0, 75, 20, 25}},
                    FilledCase{Vertical, {20, 100}, 0, 100, 100, {0, 0, 20, 100}},
                    FilledCase{Vertical, {20, 100}, 0, 100, 0, {0, 100, 20, 0}},
                    FilledCase{Vertical, {20, 100}, 0, 100, 150, {0, 0, 20, 100}},
                    FilledCase{2, {200, 20}, 0, 100, 50, QRect()}));

struct ValueAtCase {
    int orientation;
    QSize inner;
    QPoint point;
    int min, max;
    int expected;
};
void PrintTo(const ValueAtCase& c, std::ostream* out) { *out << "orientation " << c.orientation << " at " << c.point.x() << "," << c.point.y(); }

class ValueAtTest : public testing::TestWithParam<ValueAtCase> {};

TEST_P(ValueAtTest, GivesTheWholeValueUnderThePoint) {
    const ValueAtCase& c = GetParam();
    // Unlike the other rules, ValueAt takes Min and Max, not the range width.
    EXPECT_EQ(ValueAt(c.orientation, c.inner, c.point, c.min, c.max), c.expected);
}

// The point's share of the length maps into the range and is rounded: x 100 of 300 over 0..10 is
// 3.33, giving 3, and x 200 is 6.67, giving 7. x 50 of 200 over 20..120 is 20 + 25 = 45. On a
// vertical bar the top is Max, so y 50 of 200 gives 75.
INSTANTIATE_TEST_SUITE_P(
    Points, ValueAtTest,
    testing::Values(ValueAtCase{Horizontal, {200, 20}, {100, 5}, 0, 100, 50},
                    ValueAtCase{Horizontal, {200, 20}, {0, 5}, 0, 100, 0},
                    ValueAtCase{Horizontal, {200, 20}, {200, 5}, 0, 100, 100},
                    ValueAtCase{Horizontal, {200, 20}, {150, 5}, 0, 100, 75},
                    ValueAtCase{Horizontal, {200, 20}, {50, 5}, 20, 120, 45},
                    ValueAtCase{Horizontal, {300, 20}, {100, 5}, 0, 10, 3},
                    ValueAtCase{Horizontal, {300, 20}, {200, 5}, 0, 10, 7},
                    ValueAtCase{Vertical, {20, 200}, {5, 50}, 0, 100, 75},
                    ValueAtCase{Vertical, {20, 200}, {5, 200}, 0, 100, 0},
                    ValueAtCase{Vertical, {20, 200}, {5, 0}, 0, 100, 100},
                    // Any other orientation gives 0, clamped to the range.
                    ValueAtCase{2, {200, 20}, {100, 5}, -50, 50, 0},
                    ValueAtCase{2, {200, 20}, {100, 5}, 20, 120, 20},
                    ValueAtCase{2, {200, 20}, {100, 5}, -50, -10, -10}));

TEST(MousePointer, KnownNumbersAreZeroToFifteenAndNinetyNine) {
    const std::pair<int, bool> cases[] = {{-1, false}, {0, true},  {1, true},   {15, true},
                                          {16, false}, {98, false}, {99, true}, {100, false}};
    // The gaps 16 and 98 and the outer neighbours -1 and 100 must all be unknown.
    for (const auto& [pointer, known] : cases)
        EXPECT_EQ(IsMousePointer(pointer), known) << pointer;
}

// The caption keeps its colour where it reads (3:1), else black or white.
TEST(CaptionColour, ReadsOnWhatLiesUnderIt) {
    const struct {
        QColor preferred, background, expected;
    } cases[] = {
        {Qt::white, QColor(0x3b, 0x66, 0xb1), Qt::white},  // white on the blue bar: kept
        {Qt::white, QColor(0xef, 0xef, 0xef), Qt::black},  // white on a light empty bar: black
        {Qt::white, Qt::white, Qt::black},
        {Qt::blue, Qt::yellow, Qt::blue},
        {QColor(0x30, 0x30, 0x30), Qt::black, Qt::white},  // dark grey on black: white
    };
    // When the preferred colour fails, the result is whichever of black or white reads: black on
    // the light bar and on white, white on black.
    for (const auto& c : cases)
        EXPECT_EQ(ReadableColour(c.preferred, c.background), c.expected) << c.background.name().toStdString();
}

}  // namespace
