#pragma once
#include "core/skin/SkinFile.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QString>

// How a skin's plain data becomes Qt's look: a style sheet for the controls,
// a palette and a font for the window.
namespace SkinLook {

QColor ColorOf(SkinColor color);

// A rule for tooltips in the palette's tooltip colours, then one rule per
// [Control] section with its :hover, :pressed and :disabled rules, in the
// file's order.
QString StyleSheet(const SkinData& skin);

// The window's palette: the skin's [Palette] over the window's own palette,
// with the window's background, text and picture (tiled) from `look`. A skin
// that gives a button or window colour has the shades of the edges worked out
// from them.
QPalette Palette(const SkinData& skin, const WindowLook& look, const QPalette& own, const QImage& picture);

QFont Font(const SkinFont& font, const QFont& own);

// The picture with the hue of every pixel turned by `degrees`.
QImage WithHue(const QImage& picture, int degrees);

}  // namespace SkinLook
