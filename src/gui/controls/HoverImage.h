#pragma once
#include <QLabel>

// A picture that reports the mouse entering it and clicks on it: the resting
// and hot images of the plain look's picture buttons.
class HoverImage : public QLabel {
    Q_OBJECT
public:
    explicit HoverImage(const QPixmap& picture, const QString& toolTip = {}, QWidget* parent = nullptr);

signals:
    void entered();
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
