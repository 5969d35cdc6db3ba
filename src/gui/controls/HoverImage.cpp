#include "gui/controls/HoverImage.h"

#include "gui/controls/ControlPictures.h"

#include <QMouseEvent>

namespace {

constexpr QSize kPictureSize(20, 20);

}  // namespace

HoverImage::HoverImage(QStyle::StandardPixmap picture, Look look, const QString& toolTip, QWidget* parent)
    : QLabel(parent), picture_(picture), look_(look) {
    setToolTip(toolTip);
    setFixedSize(kPictureSize);
    setAlignment(Qt::AlignCenter);
}

void HoverImage::showEvent(QShowEvent* event) {
    if (!pictureMade_) {
        const QPixmap hot = style()->standardIcon(picture_, nullptr, this).pixmap(kPictureSize);
        setPixmap(look_ == Look::Hot ? hot : RestingPicture(hot));
        pictureMade_ = true;
    }
    QLabel::showEvent(event);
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
