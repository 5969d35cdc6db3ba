#include "gui/controls/cpvProgressBar.h"

#include "gui/controls/InvalidPropertyValue.h"
#include "gui/controls/ProgressBarRules.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

namespace {

QColor DefaultFontColor() { return QApplication::palette().color(QPalette::ButtonText); }

}  // namespace

cpvProgressBar::cpvProgressBar(QWidget* parent)
    : QWidget(parent), fontColor_(DefaultFontColor()) {}

void cpvProgressBar::setValue(int value) {
    if (value < min_ || value > max_)
        throw InvalidPropertyValue();
    value_ = value;
    Refresh();
    emit PropertyChanged(QStringLiteral("Value"));
    if (value == lastValue_)
        return;
    lastValue_ = value;
    emit Change();
    if (value == max_)
        emit MaxReached();
    if (value == min_)
        emit MinReached();
}

void cpvProgressBar::setMin(int min) {
    if (min >= max_)
        throw InvalidPropertyValue();
    min_ = min;
    setValue(min);
    emit PropertyChanged(QStringLiteral("Min"));
}

// The value is left alone, so it may lie above the new maximum; the bar is
// then drawn over its full length.
void cpvProgressBar::setMax(int max) {
    if (max <= min_)
        throw InvalidPropertyValue();
    max_ = max;
    Refresh();
    emit PropertyChanged(QStringLiteral("Max"));
}

void cpvProgressBar::setCaptionFormat(int format) {
    captionFormat_ = format;
    Refresh();
    emit PropertyChanged(QStringLiteral("CaptionFormat"));
}

void cpvProgressBar::setCaptionCustom(const QString& caption) {
    captionCustom_ = caption;
    Refresh();
    emit PropertyChanged(QStringLiteral("CaptionCustom"));
}

void cpvProgressBar::setFontColor(const QColor& color) {
    fontColor_ = color;
    Refresh();
    emit PropertyChanged(QStringLiteral("FontColor"));
}

void cpvProgressBar::setOrientation(int orientation) {
    orientation_ = orientation;
    emit PropertyChanged(QStringLiteral("Orientation"));
}

void cpvProgressBar::setBarPicture(const QPixmap& picture) {
    barPicture_ = picture;
    fitToBackground();
    emit PropertyChanged(QStringLiteral("BarPicture"));
}

void cpvProgressBar::setBarPictureBack(const QPixmap& picture) {
    barPictureBack_ = picture;
    fitToBackground();
    emit PropertyChanged(QStringLiteral("BarPictureBack"));
}

void cpvProgressBar::setMousePointer(int pointer) {
    if (!ProgressBarRules::IsMousePointer(pointer))
        throw InvalidPropertyValue();
    mousePointer_ = pointer;
    applyMousePointer();
    emit PropertyChanged(QStringLiteral("MousePointer"));
}

void cpvProgressBar::setMouseIcon(const QPixmap& icon) {
    mouseIcon_ = icon;
    applyMousePointer();
    emit PropertyChanged(QStringLiteral("MouseIcon"));
}

void cpvProgressBar::Refresh() { update(); }

// A background picture gives the control its size; the picture stays the
// background until another one is set.
void cpvProgressBar::fitToBackground() {
    if (!barPictureBack_.isNull())
        background_ = barPictureBack_;
    if (!background_.isNull())
        setFixedSize(background_.deviceIndependentSize().toSize());
    Refresh();
}

void cpvProgressBar::applyMousePointer() {
    if (mousePointer_ == 0 || (mousePointer_ == 99 && mouseIcon_.isNull()))
        unsetCursor();
    else if (mousePointer_ == 99)
        setCursor(QCursor(mouseIcon_));
    else
        setCursor(ProgressBarRules::CursorShapeOf(mousePointer_));
}

// --- drawing -----------------------------------------------------------------

void cpvProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawPixmap(0, 0, background_);

    drawBar(painter);
    drawCaption(painter);
}

void cpvProgressBar::drawBar(QPainter& painter) const {
    const QRect filled =
        ProgressBarRules::FilledRect(orientation_, size(), value_, min_, range());
    // An empty source rectangle would make QPainter copy the whole picture.
    if (filled.isEmpty())
        return;
    if (barPicture_.isNull())
        painter.fillRect(filled, palette().highlight());
    else
        painter.drawPixmap(filled.topLeft(), barPicture_, filled);
}

// The caption stands centred over the bar. Over the filled part and over
// the rest it takes a colour that reads there: FontColor where it does,
// else black or white.
void cpvProgressBar::drawCaption(QPainter& painter) const {
    const QString caption = ProgressBarRules::Caption(captionFormat_, value_, min_, range(),
                                                      captionCustom_);
    if (caption.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const int x = (width() - metrics.horizontalAdvance(caption)) / 2;
    const int y = (height() - metrics.height()) / 2;
    const QRect filled = ProgressBarRules::FilledRect(orientation_, size(), value_, min_, range());
    const QRegion empty = QRegion(rect()).subtracted(filled);
    painter.setFont(font());
    const auto drawIn = [&](const QRegion& part, const QColor& under) {
        if (part.isEmpty())
            return;
        painter.save();
        painter.setClipRegion(part);
        painter.setPen(ProgressBarRules::ReadableColour(fontColor_, under));
        painter.drawText(x, y + metrics.ascent(), caption);
        painter.restore();
    };
    drawIn(filled, barColour(filled));
    drawIn(empty, backgroundColour());
}

// The colour of what lies under the caption: the average of the picture
// drawn there, or the colour the control fills with.
QColor cpvProgressBar::barColour(const QRect& filled) const {
    if (barPicture_.isNull() || filled.isEmpty())
        return palette().color(QPalette::Highlight);
    return averageColour(barPicture_.copy(filled));
}

QColor cpvProgressBar::backgroundColour() const {
    return background_.isNull() ? palette().color(QPalette::Window) : averageColour(background_);
}

QColor cpvProgressBar::averageColour(const QPixmap& picture) {
    if (picture.isNull())
        return QColor();
    return picture.toImage().scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
}

void cpvProgressBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        emit PropertyChanged(QStringLiteral("Font"));
    else if (event->type() == QEvent::EnabledChange)
        emit PropertyChanged(QStringLiteral("Enabled"));
}

// --- mouse -------------------------------------------------------------------

int cpvProgressBar::valueAt(QPoint point) const {
    return ProgressBarRules::ValueAt(orientation_, size(), point, min_, max_);
}

void cpvProgressBar::pressAt(const MouseDown& down) {
    if (!rect().contains(down.position))
        return;
    lastMouseDown_ = down;
    if (down.button == Qt::LeftButton) {
        dragging_ = true;
        dragTo(down.position);
    } else if (down.button == Qt::RightButton) {
        const int target = valueAt(down.position);
        if (target > value_)
            setValue(value_ + 1);
        else if (target < value_)
            // A value left above a lowered maximum steps down to the maximum.
            setValue(std::min(value_ - 1, max_));
    }
}

void cpvProgressBar::dragTo(QPoint point) {
    const QPoint inside(std::clamp(point.x(), 0, width()), std::clamp(point.y(), 0, height()));
    if (dragging_)
        setValue(valueAt(inside));
}

void cpvProgressBar::mousePressEvent(QMouseEvent* event) {
    clickArmed_ = true;
    pressAt({event->button(), event->modifiers(), event->position().toPoint()});
}

void cpvProgressBar::mouseMoveEvent(QMouseEvent* event) { dragTo(event->position().toPoint()); }

void cpvProgressBar::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    const bool clicked = clickArmed_ && rect().contains(event->position().toPoint());
    clickArmed_ = false;
    if (clicked)
        emit Click();
}

// The second press of a double-click repeats the first one.
void cpvProgressBar::mouseDoubleClickEvent(QMouseEvent*) { pressAt(lastMouseDown_); }

// --- property bag ------------------------------------------------------------

QVariantMap cpvProgressBar::WriteProperties() const {
    QVariantMap bag;
    const auto storeInt = [&bag](const char* name, int value, int defaultValue) {
        if (value != defaultValue)
            bag.insert(QLatin1String(name), value);
    };
    const auto storePicture = [&bag](const char* name, const QPixmap& picture) {
        if (!picture.isNull())
            bag.insert(QLatin1String(name), picture);
    };
    storePicture("BarPicture", barPicture_);
    storePicture("BarPictureBack", barPictureBack_);
    if (!captionCustom_.isEmpty())
        bag.insert(QStringLiteral("CaptionCustom"), captionCustom_);
    storeInt("CaptionFormat", captionFormat_, 0);
    if (!isEnabledTo(parentWidget()))
        bag.insert(QStringLiteral("Enabled"), false);
    if (testAttribute(Qt::WA_SetFont))
        bag.insert(QStringLiteral("Font"), font());
    if (fontColor_ != DefaultFontColor())
        bag.insert(QStringLiteral("FontColor"), fontColor_);
    storeInt("Max", max_, DefaultMax);
    storeInt("Min", min_, DefaultMin);
    storePicture("MouseIcon", mouseIcon_);
    storeInt("Orientation", orientation_, 0);
    storeInt("Value", value_, 0);
    storeInt("MousePointer", mousePointer_, 0);
    return bag;
}

// A bag whose range is empty or reversed keeps the default range, and a value
// below the minimum is raised to it, so that the control never divides by a
// range that is not positive.
void cpvProgressBar::ReadProperties(const QVariantMap& bag) {
    min_ = bag.value(QStringLiteral("Min"), DefaultMin).toInt();
    max_ = bag.value(QStringLiteral("Max"), DefaultMax).toInt();
    if (min_ >= max_) {
        min_ = DefaultMin;
        max_ = DefaultMax;
    }
    value_ = std::max(bag.value(QStringLiteral("Value"), 0).toInt(), min_);
    lastValue_ = min_;

    captionFormat_ = bag.value(QStringLiteral("CaptionFormat"), 0).toInt();
    captionCustom_ = bag.value(QStringLiteral("CaptionCustom")).toString();
    fontColor_ = bag.value(QStringLiteral("FontColor"), DefaultFontColor()).value<QColor>();
    setFont(bag.value(QStringLiteral("Font"), QFont()).value<QFont>());
    orientation_ = bag.value(QStringLiteral("Orientation"), 0).toInt();
    setEnabled(bag.value(QStringLiteral("Enabled"), true).toBool());

    const int pointer = bag.value(QStringLiteral("MousePointer"), 0).toInt();
    mousePointer_ = ProgressBarRules::IsMousePointer(pointer) ? pointer : 0;
    mouseIcon_ = bag.value(QStringLiteral("MouseIcon")).value<QPixmap>();
    applyMousePointer();

    barPicture_ = bag.value(QStringLiteral("BarPicture")).value<QPixmap>();
    barPictureBack_ = bag.value(QStringLiteral("BarPictureBack")).value<QPixmap>();
    fitToBackground();
}
