#include "gui/controls/HoverImage.h"

#include <QMouseEvent>

HoverImage::HoverImage(const QPixmap& picture, const QString& toolTip, QWidget* parent) : QLabel(parent) {
    setPixmap(picture);
    setToolTip(toolTip);
    setFixedSize(picture.size());
}

void HoverImage::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    emit entered();
}

void HoverImage::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
