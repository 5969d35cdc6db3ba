#pragma once
#include <QPixmap>

// The pictures the program's windows give their controls.

// The filled part of the progress bars: a blue gradient.
QPixmap ProgressBarPicture();

// The resting look of a picture button: its hot picture, greyed.
QPixmap RestingPicture(const QPixmap& hot);
