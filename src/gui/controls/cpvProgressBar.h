#pragma once
#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>

// The program's own progress bar: draws the bar picture filled to the share of
// Value within Min..Max, a caption centred over it, and lets the user set the
// value with the mouse (left button drags, right button steps by one).
//
// Setters that get a value the control does not allow throw
// InvalidPropertyValue (error 380) and change nothing. Every setter reports
// the property it changed through PropertyChanged, so a host knows its saved
// property bag is out of date.
//
// Font and Enabled are the widget's own font (inherited from the host window
// until set) and enabled state.
class cpvProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultMin = 0;
    static constexpr int DefaultMax = 100;

    explicit cpvProgressBar(QWidget* parent = nullptr);

    int Value() const { return value_; }
    void setValue(int value);
    int Min() const { return min_; }
    void setMin(int min);
    int Max() const { return max_; }
    void setMax(int max);

    int CaptionFormat() const { return captionFormat_; }
    void setCaptionFormat(int format);
    QString CaptionCustom() const { return captionCustom_; }
    void setCaptionCustom(const QString& caption);
    QColor FontColor() const { return fontColor_; }
    void setFontColor(const QColor& color);

    // 0 horizontal (fills from the left), 1 vertical (fills from the bottom).
    // Takes effect at the next Refresh.
    int Orientation() const { return orientation_; }
    void setOrientation(int orientation);

    QPixmap BarPicture() const { return barPicture_; }
    void setBarPicture(const QPixmap& picture);
    // When set, the control takes the picture's size and wears it as its
    // background.
    QPixmap BarPictureBack() const { return barPictureBack_; }
    void setBarPictureBack(const QPixmap& picture);

    // 0 default, 1..15 the standard shapes, 99 the MouseIcon.
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QPixmap& icon);

    // Redraws the control.
    void Refresh();

    // The property bag a form saves: only values that differ from their
    // defaults are written; reading puts every missing property back to its
    // default.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap& bag);

signals:
    void Click();
    void Change();
    void MaxReached();
    void MinReached();
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct MouseDown {
        Qt::MouseButton button = Qt::NoButton;
        Qt::KeyboardModifiers modifiers;
        QPoint position;
    };

    qint64 range() const { return qint64(max_) - qint64(min_); }
    int valueAt(QPoint point) const;
    void pressAt(const MouseDown& down);
    void dragTo(QPoint point);
    void fitToBackground();
    void applyMousePointer();
    void drawBar(QPainter& painter) const;
    void drawCaption(QPainter& painter) const;
    QColor barColour(const QRect& filled) const;
    QColor backgroundColour() const;
    static QColor averageColour(const QPixmap& picture);

    int value_ = 0;
    int min_ = DefaultMin;
    int max_ = DefaultMax;
    int lastValue_ = 0;
    int captionFormat_ = 0;
    QString captionCustom_;
    QColor fontColor_;
    int orientation_ = 0;
    QPixmap barPicture_;
    QPixmap barPictureBack_;
    QPixmap background_;  // the picture the control is drawn on
    int mousePointer_ = 0;
    QPixmap mouseIcon_;

    bool dragging_ = false;
    bool clickArmed_ = false;  // a single press waits for its release
    MouseDown lastMouseDown_;
};
