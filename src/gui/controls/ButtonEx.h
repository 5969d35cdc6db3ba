#pragma once
#include <QChar>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QHelpEvent;
class QPainter;
class QTimer;

// The program's own push button. It draws itself flat or three-dimensional,
// with an optional picture at its left and the caption centred in the rest.
// While the mouse is over it the caption (and, with HighlightPicture, the
// picture as a silhouette) turns to HighlightColor and the button is drawn
// raised; while the left button holds it, it is drawn sunken.
//
// A 1 ms timer, running only while the cursor is over the button, notices the
// cursor leaving even when no mouse move arrives outside the button.
//
// Properties are read and written through their own functions; a window
// saves them as a property bag (WriteProperties / ReadProperties) keyed by
// the property names. Font and Enabled are the widget's own font (the
// window's until set) and enabled state. Every setter reports the property it
// changed through PropertyChanged. Setters that get a value the control does
// not allow throw InvalidPropertyValue (error 380) and change nothing.
//
// Events carry the platform's numbers: mouse buttons 1 left, 2 right,
// 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; positions in twips; key codes are
// Qt's key codes (equal to the character codes for letters and digits).
class ButtonEx : public QWidget {
    Q_OBJECT
public:
    // DrawState values.
    enum State { Pressed = 0, Normal = 1, Hot = 2 };
    // Appearance values.
    enum Look { Flat = 0, ThreeDimensional = 1 };

    // The drawing's sizes, in pixels.
    static constexpr int FrameWidth = 1;     // the black frame of FocusFrame
    static constexpr int FocusInset = 4;     // the focus rectangle from every edge
    static constexpr int PictureMargin = 6;  // the picture from the left and the top
    static constexpr int PressedShift = 1;   // caption and picture while pressed

    static inline const QString DefaultCaption = QStringLiteral("ButtonEx1");
    // Pure blue: the platform's colour value 16711680 (hexadecimal FF0000, in
    // blue-green-red order).
    static QColor DefaultTransparentColor() { return QColor(0, 0, 255); }
    // 1200 by 360 twips.
    static constexpr QSize DefaultSize{80, 24};

    explicit ButtonEx(QWidget* parent = nullptr);

    int Appearance() const { return m_appearance; }
    void setAppearance(int appearance);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    // "&" marks the access key; "&&" shows one "&".
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);
    QColor HighlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor& color);
    // Draws the picture as a silhouette in HighlightColor while hot or
    // pressed, and in the grey-text colour while disabled. Shows at the next
    // drawing.
    bool HighlightPicture() const { return m_highlightPicture; }
    void setHighlightPicture(bool highlight);
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap& icon);
    // 0 default, 1..15 the standard shapes, 99 the MouseIcon.
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    bool RightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool rightToLeft);
    // Shown over the picture; elsewhere the widget's own toolTip() shows.
    QString ToolTipText() const { return m_toolTipText; }
    void setToolTipText(const QString& text);
    // The picture's colour left unpainted. An invalid colour stands for the
    // platform's -1: the colour of the picture's pixel at (1, 1).
    QColor TransparentColor() const { return m_transparentColor; }
    void setTransparentColor(const QColor& color);
    int WhatsThisHelpID() const { return m_whatsThisHelpId; }
    void setWhatsThisHelpID(int id);

    // The look last drawn: Pressed, Normal or Hot.
    int DrawState() const { return m_drawState; }
    // Set while the button has the focus or is displayed as the window's
    // default button: a black frame and a focus rectangle.
    bool FocusFrame() const { return m_focusFrame; }
    // The window's ambient "DisplayAsDefault": the button stands for the
    // window's default button.
    bool DisplayAsDefault() const { return m_displayAsDefault; }
    void setDisplayAsDefault(bool displayAsDefault);
    // The character after the caption's "&"; null when the caption has none.
    QChar AccessKey() const { return m_accessKey; }
    // Where the picture is drawn in the current state; empty without one.
    QRect PictureRect() const;

    // Draws the button in a state (Pressed, Normal, Hot).
    void DrawButton(int state);

    // The property bag a window saves: only values that differ from their
    // defaults are written; reading puts every missing property back to its
    // default.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap& bag);

    QSize sizeHint() const override { return DefaultSize; }

    QTimer* Timer1 = nullptr;  // watches for the cursor leaving, 1 ms

signals:
    void Click();
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    void KeyUp(int keyCode, int shift);
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void Resize();
    void PropertyChanged(const QString& name);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void on_Timer1_timeout();
    void drawUnlessShown(int state);
    void changed(const char* property, bool redraw);
    void grabAccessKey();
    void applyMousePointer();
    bool showPictureToolTip(const QHelpEvent& event);
    QRect pictureRectIn(int state) const;
    void drawEdges(QPainter& painter, int state) const;
    void drawCaption(QPainter& painter, int state) const;
    void drawFocusRectangle(QPainter& painter) const;
    void drawPicture(QPainter& painter, int state) const;
    QImage transparentPicture() const;
    QImage silhouette(const QColor& color) const;
    void emitMouse(void (ButtonEx::*signal)(int, int, double, double), int button, const QMouseEvent& event);

    int m_appearance = ThreeDimensional;
    QColor m_backColor;
    QString m_caption = DefaultCaption;
    QColor m_foreColor;
    QColor m_highlightColor;
    bool m_highlightPicture = false;
    QPixmap m_mouseIcon;
    int m_mousePointer = 0;
    QPixmap m_picture;
    bool m_rightToLeft = false;
    QString m_toolTipText;
    QColor m_transparentColor = DefaultTransparentColor();
    int m_whatsThisHelpId = 0;

    int m_drawState = Normal;
    bool m_focusFrame = false;
    bool m_displayAsDefault = false;
    QChar m_accessKey;
    int m_accessKeyShortcut = 0;
    bool m_clickArmed = false;  // a left press on the button waits for its release
};
