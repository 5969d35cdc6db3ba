/*
 * Implements the program's own push button. Property setters store a value, repaint when the look
 * depends on it, and report the change through PropertyChanged. Mouse, timer, focus, resize and
 * hide events move m_drawState between Normal, Hot and Pressed, and paintEvent draws everything
 * from that state and the focus-frame flag. Changing the caption re-grabs an Alt shortcut, and the
 * shortcut event turns it into Click. Mouse signals carry bit numbers and positions converted from
 * pixels to twips. WriteProperties and ReadProperties round-trip the properties as a map that
 * keeps only non-default values.
 */
#include "gui/controls/ButtonEx.h"

#include "gui/controls/InvalidPropertyValue.h"
#include "gui/controls/ProgressBarRules.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace {

// Used as pixels * 1440 / logical DPI; at 96 DPI a position of 10 pixels becomes 150 twips.
constexpr int TwipsPerInch = 1440;

// Read from the application palette at the moment of the call, so defaults and the defaults
// compared in WriteProperties follow the current palette.
QColor systemColor(QPalette::ColorRole role) { return QApplication::palette().color(role); }
QColor defaultBackColor() { return systemColor(QPalette::Button); }
QColor defaultForeColor() { return systemColor(QPalette::ButtonText); }
// The same role as the fore colour, so the highlight shows no change until HighlightColor is set.
QColor defaultHighlightColor() { return systemColor(QPalette::ButtonText); }

// The character after the first "&" that does not start a pair "&&".
QChar accessKeyOf(const QString& caption) {
    // Stops one short of the end, so a trailing "&" yields no key. For "Save && &Quit" the "&&" is
    // skipped by the ++i and 'Q' is returned; for "A&" the result is a null QChar.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1];
        ++i;
    }
    return QChar();
}

// Bit flags, so left and right held together give 3.
int buttonNumber(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

// Shift with Ctrl gives 3; other modifiers such as Meta are ignored.
int shiftNumber(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

// One ring of a frame one pixel wide, drawn inside `area`, which then shrinks
// by a pixel on every side: the top and left lines in one colour, the bottom
// and right lines (with the corners they meet) in the other.
void drawRing(QPainter& painter, QRect& area, const QColor& topLeft, const QColor& bottomRight) {
    // Once earlier rings have used up the area, further rings draw nothing and leave it unchanged.
    if (area.width() < 1 || area.height() < 1)
        return;
    painter.fillRect(QRect(area.left(), area.top(), area.width() - 1, 1), topLeft);
    painter.fillRect(QRect(area.left(), area.top(), 1, area.height() - 1), topLeft);
    // The bottom and right lines run the full length, while the top and left lines stop one pixel
    // short. For an 80x24 area the top line covers x 0..78 and the right column x = 79 covers y
    // 0..23, so the bottom-right colour owns the top-right, bottom-left and bottom-right corners.
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), bottomRight);
    painter.fillRect(QRect(area.right(), area.top(), 1, area.height()), bottomRight);
    area.adjust(1, 1, -1, -1);
}

}  // namespace

ButtonEx::ButtonEx(QWidget* parent)
    : QWidget(parent),
      m_backColor(defaultBackColor()),
      m_foreColor(defaultForeColor()),
      m_highlightColor(defaultHighlightColor()) {
    // Started by the first mouse move inside the button; each timeout checks whether the cursor
    // has left.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &ButtonEx::on_Timer1_timeout);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(DefaultSize);
    grabAccessKey();
}

// --- properties ------------------------------------------------------------------

void ButtonEx::changed(const char* property, bool redraw) {
    // Properties passed false do not repaint here; they show at the next paint something else
    // triggers.
    if (redraw)
        update();
    emit PropertyChanged(QLatin1String(property));
}

void ButtonEx::setAppearance(int appearance) {
    // Throws before storing, so an invalid value leaves the state untouched and emits no
    // PropertyChanged.
    if (appearance != Flat && appearance != ThreeDimensional)
        throw InvalidPropertyValue();
    m_appearance = appearance;
    changed("Appearance", true);
}

void ButtonEx::setBackColor(const QColor& color) {
    m_backColor = color;
    changed("BackColor", true);
}

void ButtonEx::setCaption(const QString& caption) {
    m_caption = caption;
    // The shortcut is grabbed again before the change is reported, so listeners already see the
    // new AccessKey.
    grabAccessKey();
    changed("Caption", true);
}

void ButtonEx::setForeColor(const QColor& color) {
    m_foreColor = color;
    changed("ForeColor", true);
}

void ButtonEx::setHighlightColor(const QColor& color) {
    m_highlightColor = color;
    changed("HighlightColor", true);
}

void ButtonEx::setHighlightPicture(bool highlight) {
    m_highlightPicture = highlight;
    changed("HighlightPicture", false);
}

void ButtonEx::setMouseIcon(const QPixmap& icon) {
    m_mouseIcon = icon;
    applyMousePointer();
    changed("MouseIcon", false);
}

void ButtonEx::setMousePointer(int pointer) {
    // Checked before storing, as with Appearance; 99 passes the check even without an icon, which
    // applyMousePointer then treats as default.
    if (!ProgressBarRules::IsMousePointer(pointer))
        throw InvalidPropertyValue();
    m_mousePointer = pointer;
    applyMousePointer();
    changed("MousePointer", false);
}

void ButtonEx::setPicture(const QPixmap& picture) {
    m_picture = picture;
    changed("Picture", true);
}

void ButtonEx::setRightToLeft(bool rightToLeft) {
    m_rightToLeft = rightToLeft;
    changed("RightToLeft", true);
}

void ButtonEx::setToolTipText(const QString& text) {
    m_toolTipText = text;
    changed("ToolTipText", false);
}

void ButtonEx::setTransparentColor(const QColor& color) {
    m_transparentColor = color;
    changed("TransparentColor", true);
}

void ButtonEx::setWhatsThisHelpID(int id) {
    m_whatsThisHelpId = id;
    changed("WhatsThisHelpID", false);
}

void ButtonEx::setDisplayAsDefault(bool displayAsDefault) {
    m_displayAsDefault = displayAsDefault;
    // The frame flag follows the new value, giving the black frame and focus rectangle; a later
    // focus change overwrites it.
    m_focusFrame = displayAsDefault;
    update();
}

// A caption without an access key takes the old one away, so Alt with a
// letter the caption does not mark never clicks the button.
void ButtonEx::grabAccessKey() {
    // Only one shortcut id is held at a time; 0 means none is grabbed.
    if (m_accessKeyShortcut != 0)
        releaseShortcut(m_accessKeyShortcut);
    m_accessKeyShortcut = 0;
    m_accessKey = accessKeyOf(m_caption);
    // Qt's key codes for letters equal their upper-case codes, so "&save" gives 's', then 'S', and
    // registers Alt+S.
    if (!m_accessKey.isNull())
        m_accessKeyShortcut =
            grabShortcut(QKeySequence(QKeyCombination(Qt::ALT, Qt::Key(m_accessKey.toUpper().unicode()))));
}

void ButtonEx::applyMousePointer() {
    // 0, or 99 with no icon, falls back to the inherited cursor; 99 with an icon uses the icon;
    // every other value is mapped by ProgressBarRules.
    if (m_mousePointer == 0 || (m_mousePointer == 99 && m_mouseIcon.isNull()))
        unsetCursor();
    else if (m_mousePointer == 99)
        setCursor(QCursor(m_mouseIcon));
    else
        setCursor(ProgressBarRules::CursorShapeOf(m_mousePointer));
}

// --- states ---------------------------------------------------------------------

void ButtonEx::DrawButton(int state) {
    m_drawState = state;
    update();
}

void ButtonEx::drawUnlessShown(int state) {
    // Mouse moves arrive continuously, so repainting only on a real change avoids a repaint per
    // move.
    if (m_drawState != state)
        DrawButton(state);
}

// The first move over the button only starts the watch; later moves show the
// button hot, or pressed while the left button is held.
void ButtonEx::mouseMoveEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        // With mouse tracking on, moves also arrive with no button held. Moves with only non-left
        // buttons held leave the state as it is.
        if (!Timer1->isActive())
            Timer1->start();
        else if (event->buttons() & Qt::LeftButton)
            drawUnlessShown(Pressed);
        else if (event->buttons() == Qt::NoButton)
            drawUnlessShown(Hot);
    }
    // Emitted for every move, including those outside the button while the mouse is grabbed after
    // a press.
    emitMouse(&ButtonEx::MouseMove, buttonNumber(event->buttons()), *event);
}

void ButtonEx::on_Timer1_timeout() {
    // Polled every 1 ms. When the cursor jumps straight to another window no move arrives outside
    // the button, so this poll is what returns it to Normal.
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    Timer1->stop();
    drawUnlessShown(Normal);
}

void ButtonEx::mousePressEvent(QMouseEvent* event) {
    // Only the left button arms a click; other buttons still raise MouseDown.
    if (event->button() == Qt::LeftButton) {
        DrawButton(Pressed);
        m_clickArmed = true;
    }
    // Uses the single button that caused the event, whereas MouseMove reports every button held.
    emitMouse(&ButtonEx::MouseDown, buttonNumber(event->button()), *event);
}

void ButtonEx::mouseReleaseEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    if (left)
        DrawButton(Normal);
    emitMouse(&ButtonEx::MouseUp, buttonNumber(event->button()), *event);
    // A click needs a left press on this button and a release inside it. Pressing, dragging out
    // and releasing gives MouseUp but no Click. MouseUp is always emitted before Click.
    const bool clicked = left && m_clickArmed && rect().contains(event->position().toPoint());
    if (left)
        m_clickArmed = false;
    if (clicked)
        emit Click();
}

void ButtonEx::emitMouse(void (ButtonEx::*signal)(int, int, double, double), int button,
                         const QMouseEvent& event) {
    const QPointF at = event.position();
    // Converts pixels to twips using the widget's logical DPI: at 120 DPI, x = 12 pixels becomes
    // 144 twips.
    emit(this->*signal)(button, shiftNumber(event.modifiers()), at.x() * TwipsPerInch / logicalDpiX(),
                        at.y() * TwipsPerInch / logicalDpiY());
}

void ButtonEx::keyPressEvent(QKeyEvent* event) {
    emit KeyDown(event->key(), shiftNumber(event->modifiers()));
    // Only keys that produce text raise KeyPress, carrying the first UTF-16 unit of the text;
    // KeyDown fires for every key.
    if (!event->text().isEmpty())
        emit KeyPress(event->text().front().unicode());
    QWidget::keyPressEvent(event);
}

void ButtonEx::keyReleaseEvent(QKeyEvent* event) {
    emit KeyUp(event->key(), shiftNumber(event->modifiers()));
    QWidget::keyReleaseEvent(event);
}

void ButtonEx::focusInEvent(QFocusEvent* event) {
    m_focusFrame = true;
    update();
    QWidget::focusInEvent(event);
}

void ButtonEx::focusOutEvent(QFocusEvent* event) {
    m_focusFrame = false;
    update();
    QWidget::focusOutEvent(event);
}

void ButtonEx::resizeEvent(QResizeEvent*) {
    // Any resize drops a Hot or Pressed look back to Normal; the timer keeps running and restores
    // Hot on the next move.
    DrawButton(Normal);
    emit Resize();
}

// A hidden button has no cursor over it.
void ButtonEx::hideEvent(QHideEvent* event) {
    Timer1->stop();
    // Set directly without a repaint while hidden, so the next show paints Normal and a stale Hot
    // is never shown.
    m_drawState = Normal;
    QWidget::hideEvent(event);
}

void ButtonEx::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Enabled and Font changes are reported like setter changes; a palette change only repaints.
    if (event->type() == QEvent::EnabledChange)
        changed("Enabled", true);
    else if (event->type() == QEvent::FontChange)
        changed("Font", true);
    else if (event->type() == QEvent::PaletteChange)
        update();
}

bool ButtonEx::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        // Shortcuts that are not this button's access key go to the base class. A disabled button
        // still consumes its own key, returning true, but emits no Click.
        if (shortcut->shortcutId() != m_accessKeyShortcut || m_accessKeyShortcut == 0)
            return QWidget::event(event);
        if (isEnabled())
            emit Click();
        return true;
    }
    // When the cursor is not over the picture, or ToolTipText is empty, the base class shows the
    // widget's own toolTip().
    if (event->type() == QEvent::ToolTip && showPictureToolTip(*static_cast<QHelpEvent*>(event)))
        return true;
    return QWidget::event(event);
}

// Over the picture its ToolTipText shows; elsewhere the tooltip the window
// gave the control, if any.
bool ButtonEx::showPictureToolTip(const QHelpEvent& event) {
    const QRect picture = PictureRect();
    if (m_toolTipText.isEmpty() || !picture.contains(event.pos()))
        return false;
    // The picture rectangle is passed so the tip hides once the cursor leaves the picture.
    QToolTip::showText(event.globalPos(), m_toolTipText, this, picture);
    return true;
}

// --- drawing --------------------------------------------------------------------

QRect ButtonEx::PictureRect() const { return pictureRectIn(m_drawState); }

// 6 pixels from the left and vertically centred, never higher than 6 pixels
// from the top; one pixel further right and down while pressed.
QRect ButtonEx::pictureRectIn(int state) const {
    if (m_picture.isNull())
        return QRect();
    const QSize size = m_picture.size();
    const int shift = state == Pressed ? PressedShift : 0;
    // With height 24 and a 16-pixel picture, 12 - 8 = 4 is raised to the 6-pixel margin; with
    // height 40 the top is 20 - 8 = 12.
    const int top = std::max(PictureMargin, height() / 2 - size.height() / 2);
    return QRect(QPoint(PictureMargin + shift, top + shift), size);
}

void ButtonEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Layers are painted in order, so the picture, drawn last, lies over the caption and the focus
    // rectangle where they overlap.
    painter.fillRect(rect(), m_backColor);
    drawEdges(painter, m_drawState);
    drawCaption(painter, m_drawState);
    // A flat button at rest draws no edges and no focus rectangle, even while focused.
    const bool flatAtRest = m_appearance == Flat && m_drawState == Normal;
    if (m_focusFrame && !flatAtRest)
        drawFocusRectangle(painter);
    drawPicture(painter, m_drawState);
}

void ButtonEx::drawEdges(QPainter& painter, int state) const {
    const QPalette& colors = palette();
    QRect area = rect();
    // Each ring shrinks `area`, so rings drawn after it land one pixel further inside.
    const auto blackFrame = [&] {
        if (m_focusFrame)
            drawRing(painter, area, Qt::black, Qt::black);
    };
    const auto raisedEdge = [&] {
        drawRing(painter, area, colors.color(QPalette::Midlight), colors.color(QPalette::Shadow));
        drawRing(painter, area, colors.color(QPalette::Light), colors.color(QPalette::Dark));
    };
    switch (state) {
    case Normal:
        if (m_appearance == ThreeDimensional) {
            blackFrame();
            raisedEdge();
        }
        break;
    case Hot:
        blackFrame();
        raisedEdge();
        break;
    case Pressed:
        // With the focus frame the sunken look is a black ring and a flat dark ring; without it,
        // two rings in the reverse order of the raised edge.
        if (m_focusFrame) {
            blackFrame();
            drawRing(painter, area, colors.color(QPalette::Dark), colors.color(QPalette::Dark));
        } else {
            drawRing(painter, area, colors.color(QPalette::Dark), colors.color(QPalette::Light));
            drawRing(painter, area, colors.color(QPalette::Shadow), colors.color(QPalette::Midlight));
        }
        break;
    }
}

// Centred in the space right of the picture: x = p/2 + w/2 - t/2 with p the
// picture's width, y = h/2 - u/2, each halving dropping the remainder; one
// pixel further right and down while pressed.
void ButtonEx::drawCaption(QPainter& painter, int state) const {
    // TextShowMnemonic hides a single "&" and underlines the access key; measuring with the same
    // flags keeps the size equal to what is drawn.
    constexpr int flags = Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignLeft |
                          Qt::AlignTop | Qt::AlignAbsolute;
    const QSize text = QFontMetrics(font()).size(flags, m_caption);
    const int shift = state == Pressed ? PressedShift : 0;
    const int picture = m_picture.isNull() ? 0 : m_picture.width();
    // With width 80, a 16-pixel picture and text 40 wide, x = 8 + 40 - 20 = 28; without a picture,
    // x = 20.
    const int x = picture / 2 + width() / 2 - text.width() / 2 + shift;
    const int y = height() / 2 - text.height() / 2 + shift;
    const QRect at(QPoint(x, y), text);

    painter.save();
    painter.setFont(font());
    painter.setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (isEnabled()) {
        painter.setPen(state == Normal ? m_foreColor : m_highlightColor);
        painter.drawText(at, flags, m_caption);
    } else {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(at.translated(1, 1), flags, m_caption);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(at, flags, m_caption);
    }
    painter.restore();
}

// A dotted black rectangle 4 pixels inside every edge, its corners dotted.
void ButtonEx::drawFocusRectangle(QPainter& painter) const {
    // For an 80x24 button the frame runs from (4, 4) to (75, 19).
    const QRect frame = rect().adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset);
    if (frame.width() < 1 || frame.height() < 1)
        return;
    QList<QPoint> dots;
    const auto dot = [&](int x, int y) {
        // Only pixels whose offset sum from the frame's top-left corner is even are dotted, so
        // dots alternate along each side and the top-left corner is always dotted.
        if ((x - frame.left() + y - frame.top()) % 2 == 0)
            dots << QPoint(x, y);
    };
    for (int x = frame.left(); x <= frame.right(); ++x) {
        dot(x, frame.top());
        dot(x, frame.bottom());
    }
    // Starts one row below the top and stops one above the bottom, because the first loop already
    // covered those rows.
    for (int y = frame.top() + 1; y < frame.bottom(); ++y) {
        dot(frame.left(), y);
        dot(frame.right(), y);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPoints(dots.constData(), int(dots.size()));
}

void ButtonEx::drawPicture(QPainter& painter, int state) const {
    if (m_picture.isNull())
        return;
    // The silhouette is used while hot or pressed, and also while disabled, but only when
    // HighlightPicture is on.
    const bool plain = !m_highlightPicture || (state == Normal && isEnabled());
    const QColor silhouetteColor =
        isEnabled() ? m_highlightColor : palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.drawImage(pictureRectIn(state).topLeft(), plain ? transparentPicture() : silhouette(silhouetteColor));
}

// The picture without the pixels of the transparent colour (the pixel at
// (1, 1) when TransparentColor is the invalid colour).
QImage ButtonEx::transparentPicture() const {
    QImage image = m_picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // Clamped so a picture one pixel wide or tall probes column or row 0 instead of reading
    // outside the image.
    const QPoint probe(std::min(1, image.width() - 1), std::min(1, image.height() - 1));
    // Alpha is masked off, so pixels are compared by colour alone; matching pixels become fully
    // transparent.
    constexpr QRgb colourBits = 0x00ffffff;
    const QRgb transparent =
        (m_transparentColor.isValid() ? m_transparentColor.rgb() : image.pixel(probe)) & colourBits;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & colourBits) == transparent)
                line[x] = 0;
        }
    }
    return image;
}

// Every pixel that differs from the picture's top-left pixel in `color`, the
// others unpainted.
QImage ButtonEx::silhouette(const QColor& color) const {
    QImage image = m_picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // Compares the full ARGB value against the top-left pixel and ignores TransparentColor, unlike
    // transparentPicture.
    const QRgb background = image.pixel(0, 0);
    const QRgb ink = color.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = line[x] == background ? 0 : ink;
    }
    return image;
}

// --- property bag ---------------------------------------------------------------

QVariantMap ButtonEx::WriteProperties() const {
    QVariantMap bag;
    // Only non-default values are written; ReadProperties supplies the same defaults, so an
    // omitted key reads back unchanged.
    const auto store = [&bag](const char* name, const QVariant& value, const QVariant& defaultValue) {
        if (value != defaultValue)
            bag.insert(QLatin1String(name), value);
    };
    const auto storePicture = [&bag](const char* name, const QPixmap& picture) {
        if (!picture.isNull())
            bag.insert(QLatin1String(name), picture);
    };
    store("Appearance", m_appearance, int(ThreeDimensional));
    store("BackColor", m_backColor, defaultBackColor());
    store("Caption", m_caption, DefaultCaption);
    // Records the button's own enabled flag, not a disabled state inherited from a disabled
    // parent.
    store("Enabled", isEnabledTo(parentWidget()), true);
    store("ForeColor", m_foreColor, defaultForeColor());
    // Written only when a font was set explicitly, so a button still using the window's font keeps
    // following it.
    if (testAttribute(Qt::WA_SetFont))
        bag.insert(QStringLiteral("Font"), font());
    store("HighlightColor", m_highlightColor, defaultHighlightColor());
    store("HighlightPicture", m_highlightPicture, false);
    storePicture("MouseIcon", m_mouseIcon);
    store("MousePointer", m_mousePointer, 0);
    storePicture("Picture", m_picture);
    store("RightToLeft", m_rightToLeft, false);
    store("ToolTipText", m_toolTipText, QString());
    store("TransparentColor", m_transparentColor, DefaultTransparentColor());
    store("WhatsThisHelpID", m_whatsThisHelpId, 0);
    return bag;
}

void ButtonEx::ReadProperties(const QVariantMap& bag) {
    const auto value = [&bag](const char* name, const QVariant& defaultValue) {
        return bag.value(QLatin1String(name), defaultValue);
    };
    const int appearance = value("Appearance", int(ThreeDimensional)).toInt();
    // Unlike the setters, reading never throws: any appearance other than Flat becomes
    // ThreeDimensional, and an invalid pointer becomes 0.
    m_appearance = appearance == Flat ? Flat : ThreeDimensional;
    m_backColor = value("BackColor", defaultBackColor()).value<QColor>();
    m_caption = value("Caption", DefaultCaption).toString();
    grabAccessKey();
    setEnabled(value("Enabled", true).toBool());
    m_foreColor = value("ForeColor", defaultForeColor()).value<QColor>();
    setFont(value("Font", QFont()).value<QFont>());
    m_highlightColor = value("HighlightColor", defaultHighlightColor()).value<QColor>();
    m_highlightPicture = value("HighlightPicture", false).toBool();
    m_mouseIcon = value("MouseIcon", QPixmap()).value<QPixmap>();
    const int pointer = value("MousePointer", 0).toInt();
    m_mousePointer = ProgressBarRules::IsMousePointer(pointer) ? pointer : 0;
    applyMousePointer();
    m_picture = value("Picture", QPixmap()).value<QPixmap>();
    m_rightToLeft = value("RightToLeft", false).toBool();
    m_toolTipText = value("ToolTipText", QString()).toString();
    m_transparentColor = value("TransparentColor", DefaultTransparentColor()).value<QColor>();
    m_whatsThisHelpId = value("WhatsThisHelpID", 0).toInt();
    // Reading emits no PropertyChanged and repaints once, after every value is in place.
    update();
}
