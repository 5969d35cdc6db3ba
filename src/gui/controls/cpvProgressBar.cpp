#include "gui/controls/cpvProgressBar.h"

#include "gui/controls/InvalidPropertyValue.h"
#include "gui/controls/ProgressBarRules.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

QColor DefaultFontColor() { return QApplication::palette().color(QPalette::ButtonText); }

}  // namespace

cpvProgressBar::cpvProgressBar(QWidget* parent)
    : QWidget(parent), m_fontColor(DefaultFontColor()) {}

void cpvProgressBar::setValue(int value) {
    if (value < m_min || value > m_max)
        throw InvalidPropertyValue();
    m_value = value;
    Refresh();
    emit PropertyChanged(QStringLiteral("Value"));
    if (value == m_lastValue)
        return;
    m_lastValue = value;
    emit Change();
    if (value == m_max)
        emit MaxReached();
    if (value == m_min)
        emit MinReached();
}

void cpvProgressBar::setMin(int min) {
    if (min >= m_max)
        throw InvalidPropertyValue();
    m_min = min;
    setValue(min);
    emit PropertyChanged(QStringLiteral("Min"));
}

// The value is left alone, so it may lie above the new maximum; the bar is
// then drawn over its full length.
void cpvProgressBar::setMax(int max) {
    if (max <= m_min)
        throw InvalidPropertyValue();
    m_max = max;
    Refresh();
    emit PropertyChanged(QStringLiteral("Max"));
}

void cpvProgressBar::setCaptionFormat(int format) {
    m_captionFormat = format;
    Refresh();
    emit PropertyChanged(QStringLiteral("CaptionFormat"));
}

void cpvProgressBar::setCaptionCustom(const QString& caption) {
    m_captionCustom = caption;
    Refresh();
    emit PropertyChanged(QStringLiteral("CaptionCustom"));
}

void cpvProgressBar::setFontColor(const QColor& color) {
    m_fontColor = color;
    Refresh();
    emit PropertyChanged(QStringLiteral("FontColor"));
}

void cpvProgressBar::setOrientation(int orientation) {
    m_orientation = orientation;
    emit PropertyChanged(QStringLiteral("Orientation"));
}

void cpvProgressBar::setBarPicture(const QPixmap& picture) {
    m_barPicture = picture;
    fitToBackground();
    emit PropertyChanged(QStringLiteral("BarPicture"));
}

void cpvProgressBar::setBarPictureBack(const QPixmap& picture) {
    m_barPictureBack = picture;
    fitToBackground();
    emit PropertyChanged(QStringLiteral("BarPictureBack"));
}

void cpvProgressBar::setMousePointer(int pointer) {
    if (!ProgressBarRules::IsMousePointer(pointer))
        throw InvalidPropertyValue();
    m_mousePointer = pointer;
    applyMousePointer();
    emit PropertyChanged(QStringLiteral("MousePointer"));
}

void cpvProgressBar::setMouseIcon(const QPixmap& icon) {
    m_mouseIcon = icon;
    applyMousePointer();
    emit PropertyChanged(QStringLiteral("MouseIcon"));
}

void cpvProgressBar::Refresh() { update(); }

// A background picture gives the control its size; the picture stays the
// background until another one is set.
void cpvProgressBar::fitToBackground() {
    if (!m_barPictureBack.isNull())
        m_background = m_barPictureBack;
    if (!m_background.isNull())
        setFixedSize(m_background.deviceIndependentSize().toSize());
    Refresh();
}

void cpvProgressBar::applyMousePointer() {
    if (m_mousePointer == 0 || (m_mousePointer == 99 && m_mouseIcon.isNull()))
        unsetCursor();
    else if (m_mousePointer == 99)
        setCursor(QCursor(m_mouseIcon));
    else
        setCursor(ProgressBarRules::CursorShapeOf(m_mousePointer));
}

// --- drawing -----------------------------------------------------------------

void cpvProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_background.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawPixmap(0, 0, m_background);

    drawBar(painter);
    drawCaption(painter);
}

void cpvProgressBar::drawBar(QPainter& painter) const {
    const QRect filled =
        ProgressBarRules::FilledRect(m_orientation, size(), m_value, m_min, range());
    // An empty source rectangle would make QPainter copy the whole picture.
    if (filled.isEmpty())
        return;
    if (m_barPicture.isNull())
        painter.fillRect(filled, palette().highlight());
    else
        painter.drawPixmap(filled.topLeft(), m_barPicture, filled);
}

void cpvProgressBar::drawCaption(QPainter& painter) const {
    const QString caption = ProgressBarRules::Caption(m_captionFormat, m_value, m_min, range(),
                                                      m_captionCustom);
    if (caption.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const int x = (width() - metrics.horizontalAdvance(caption)) / 2;
    const int y = (height() - metrics.height()) / 2;
    painter.setFont(font());
    painter.setPen(m_fontColor);
    painter.drawText(x, y + metrics.ascent(), caption);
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
    return ProgressBarRules::ValueAt(m_orientation, size(), point, m_min, m_max);
}

void cpvProgressBar::pressAt(const MouseDown& down) {
    if (!rect().contains(down.position))
        return;
    m_lastMouseDown = down;
    if (down.button == Qt::LeftButton) {
        m_dragging = true;
        dragTo(down.position);
    } else if (down.button == Qt::RightButton) {
        const int target = valueAt(down.position);
        if (target > m_value)
            setValue(m_value + 1);
        else if (target < m_value)
            // A value left above a lowered maximum steps down to the maximum.
            setValue(std::min(m_value - 1, m_max));
    }
}

void cpvProgressBar::dragTo(QPoint point) {
    const QPoint inside(std::clamp(point.x(), 0, width()), std::clamp(point.y(), 0, height()));
    if (m_dragging)
        setValue(valueAt(inside));
}

void cpvProgressBar::mousePressEvent(QMouseEvent* event) {
    m_clickArmed = true;
    pressAt({event->button(), event->modifiers(), event->position().toPoint()});
}

void cpvProgressBar::mouseMoveEvent(QMouseEvent* event) { dragTo(event->position().toPoint()); }

void cpvProgressBar::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    const bool clicked = m_clickArmed && rect().contains(event->position().toPoint());
    m_clickArmed = false;
    if (clicked)
        emit Click();
}

// The second press of a double-click repeats the first one.
void cpvProgressBar::mouseDoubleClickEvent(QMouseEvent*) { pressAt(m_lastMouseDown); }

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
    storePicture("BarPicture", m_barPicture);
    storePicture("BarPictureBack", m_barPictureBack);
    if (!m_captionCustom.isEmpty())
        bag.insert(QStringLiteral("CaptionCustom"), m_captionCustom);
    storeInt("CaptionFormat", m_captionFormat, 0);
    if (!isEnabledTo(parentWidget()))
        bag.insert(QStringLiteral("Enabled"), false);
    if (testAttribute(Qt::WA_SetFont))
        bag.insert(QStringLiteral("Font"), font());
    if (m_fontColor != DefaultFontColor())
        bag.insert(QStringLiteral("FontColor"), m_fontColor);
    storeInt("Max", m_max, DefaultMax);
    storeInt("Min", m_min, DefaultMin);
    storePicture("MouseIcon", m_mouseIcon);
    storeInt("Orientation", m_orientation, 0);
    storeInt("Value", m_value, 0);
    storeInt("MousePointer", m_mousePointer, 0);
    return bag;
}

// A bag whose range is empty or reversed keeps the default range, and a value
// below the minimum is raised to it, so that the control never divides by a
// range that is not positive.
void cpvProgressBar::ReadProperties(const QVariantMap& bag) {
    m_min = bag.value(QStringLiteral("Min"), DefaultMin).toInt();
    m_max = bag.value(QStringLiteral("Max"), DefaultMax).toInt();
    if (m_min >= m_max) {
        m_min = DefaultMin;
        m_max = DefaultMax;
    }
    m_value = std::max(bag.value(QStringLiteral("Value"), 0).toInt(), m_min);
    m_lastValue = m_min;

    m_captionFormat = bag.value(QStringLiteral("CaptionFormat"), 0).toInt();
    m_captionCustom = bag.value(QStringLiteral("CaptionCustom")).toString();
    m_fontColor = bag.value(QStringLiteral("FontColor"), DefaultFontColor()).value<QColor>();
    setFont(bag.value(QStringLiteral("Font"), QFont()).value<QFont>());
    m_orientation = bag.value(QStringLiteral("Orientation"), 0).toInt();
    setEnabled(bag.value(QStringLiteral("Enabled"), true).toBool());

    const int pointer = bag.value(QStringLiteral("MousePointer"), 0).toInt();
    m_mousePointer = ProgressBarRules::IsMousePointer(pointer) ? pointer : 0;
    m_mouseIcon = bag.value(QStringLiteral("MouseIcon")).value<QPixmap>();
    applyMousePointer();

    m_barPicture = bag.value(QStringLiteral("BarPicture")).value<QPixmap>();
    m_barPictureBack = bag.value(QStringLiteral("BarPictureBack")).value<QPixmap>();
    fitToBackground();
}
