#pragma once
#include <QLabel>
#include <QStyle>

// A picture that reports the mouse entering it and clicks on it: the resting
// and hot images of the plain look's picture buttons. The picture is one of
// the style's standard ones, 20 by 20, as it is (hot) or greyed (resting).
class HoverImage : public QLabel {
    Q_OBJECT
public:
    enum class Look { Hot, Resting };

    HoverImage(QStyle::StandardPixmap picture, Look look, const QString& toolTip = {}, QWidget* parent = nullptr);

signals:
    void entered();
    void clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picture is made when the image is first shown: the style takes it
    // from the icon theme, and the theme's first lookup costs more than all
    // the other controls of the main window together, whose pictures are
    // hidden until the extractor is shown.
    QStyle::StandardPixmap picture_;
    Look look_;
    bool pictureMade_ = false;
};
