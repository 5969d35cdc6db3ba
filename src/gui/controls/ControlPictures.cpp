#include "gui/controls/ControlPictures.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

QPixmap ProgressBarPicture() {
    QPixmap picture(600, 40);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, picture.height());
    gradient.setColorAt(0, QColor(0x5a, 0x8c, 0xd8));
    gradient.setColorAt(1, QColor(0x1c, 0x3f, 0x8a));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

QPixmap RestingPicture(const QPixmap& hot) {
    QImage image = hot.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int grey = qGray(c.rgb());
            image.setPixelColor(x, y, QColor(grey, grey, grey, c.alpha()));
        }
    return QPixmap::fromImage(image);
}
