#pragma once
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>

// The widget-free rules of the progress bar: its caption, the part of the bar
// picture that is shown, the value under a mouse position and the mouse
// pointer shapes. The range is Max - Min and always positive.
namespace ProgressBarRules {

enum Orientation { Horizontal = 0, Vertical = 1 };

// Caption formats: 1 the value, 2..4 value / range, 5..7 (value - min) /
// range as percentages with 0, 1 or 2 decimals, 99 the custom text; any
// other format shows no caption.
QString Caption(int format, int value, int min, qint64 range, const QString& custom);

// The filled part of the control's inner area; the same rectangle of the bar
// picture is copied there unscaled. Empty for an unknown orientation.
QRect FilledRect(int orientation, QSize inner, int value, int min, qint64 range);

// The whole value under a point of the inner area, clamped to min..max.
int ValueAt(int orientation, QSize inner, QPoint point, int min, int max);

// The caption's colour over a background: `preferred` (the FontColor) where
// it reads there, with a contrast of at least 3:1 (the WCAG measure for bold
// text), else black or white, whichever reads better.
QColor ReadableColour(const QColor& preferred, const QColor& background);

// True when `pointer` is one of the mouse pointer numbers (0..15, 99 custom).
bool IsMousePointer(int pointer);
// The cursor shape of a mouse pointer number other than 0 (default) and 99.
Qt::CursorShape CursorShapeOf(int pointer);

}  // namespace ProgressBarRules
