#include "gui/controls/ProgressBarRules.h"

#include <algorithm>
#include <cmath>

namespace ProgressBarRules {

namespace {

// A fraction as a percentage with `decimals` decimals, halves rounded away
// from zero, followed by "%".
QString Percent(double fraction, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(fraction * 100.0 * scale) / scale;
    return QString::number(rounded, 'f', decimals) + QLatin1Char('%');
}

// WCAG's relative luminance of a colour.
double Luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadableContrast = 3.0;

}  // namespace

QColor ReadableColour(const QColor& preferred, const QColor& background) {
    if (Contrast(preferred, background) >= kReadableContrast)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return Contrast(black, background) >= Contrast(white, background) ? black : white;
}

QString Caption(int format, int value, int min, qint64 range, const QString& custom) {
    switch (format) {
    case 1:
        return QString::number(value);
    case 2:
    case 3:
    case 4:
        return Percent(double(value) / double(range), format - 2);
    case 5:
    case 6:
    case 7:
        return Percent((double(value) - double(min)) / double(range), format - 5);
    case 99:
        return custom;
    default:
        return {};
    }
}

QRect FilledRect(int orientation, QSize inner, int value, int min, qint64 range) {
    const double fraction = (double(value) - double(min)) / double(range);
    if (orientation == Horizontal) {
        const int width = std::clamp<long>(std::lround(fraction * inner.width()), 0, inner.width());
        return QRect(0, 0, width, inner.height());
    }
    if (orientation == Vertical) {
        const long top = std::lround(inner.height() - fraction * inner.height());
        const int clampedTop = std::clamp<long>(top, 0, inner.height());
        return QRect(0, clampedTop, inner.width(), inner.height() - clampedTop);
    }
    return {};
}

int ValueAt(int orientation, QSize inner, QPoint point, int min, int max) {
    const double range = double(max) - double(min);
    double value = 0.0;
    if (orientation == Horizontal && inner.width() > 0)
        value = double(point.x()) / inner.width() * range + min;
    else if (orientation == Vertical && inner.height() > 0)
        value = double(inner.height() - point.y()) / inner.height() * range + min;
    return int(std::clamp(std::round(value), double(min), double(max)));
}

bool IsMousePointer(int pointer) {
    return (pointer >= 0 && pointer <= 15) || pointer == 99;
}

Qt::CursorShape CursorShapeOf(int pointer) {
    switch (pointer) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case 15: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;  // 1 arrow, 4 icon
    }
}

}  // namespace ProgressBarRules
