#pragma once
#include "core/skin/SkinColor.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The contents of a skin file (".skn"): plain data read from the project's
// own text format, described in data/skins/README.md. Pictures are named by
// their absolute paths; nothing here is loaded or drawn.

struct SkinFont {
    QString family;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const SkinFont&) const = default;
};

// One colour, or a gradient from `top` to `bottom`.
struct SkinFill {
    SkinColor top;
    std::optional<SkinColor> bottom;
    bool operator==(const SkinFill&) const = default;
};

// The palette entries a skin may set, in the order the format lists them.
enum class SkinPaletteRole {
    Window, WindowText, Base, AlternateBase, Text, Button, ButtonText, BrightText,
    Highlight, HighlightedText, Link, ToolTipBase, ToolTipText,
    Light, Midlight, Mid, Dark, Shadow, PlaceholderText, DisabledText,
};
// The role's key in the [Palette] section ("window-text").
QString SkinPaletteRoleName(SkinPaletteRole role);

// What a window wearing the skin looks like behind and around its controls.
struct WindowLook {
    std::optional<SkinColor> background;
    std::optional<SkinColor> text;
    std::optional<SkinFont> font;
    QString picture;  // tiled behind the window; "" for none
    bool operator==(const WindowLook&) const = default;
    // Every value `over` sets replaces this one's.
    WindowLook OverriddenBy(const WindowLook& over) const;
};

// The look of one class of control, with its states under the mouse and
// pressed.
struct ControlLook {
    QString className;
    std::optional<SkinFill> background;
    std::optional<SkinFill> hoverBackground;
    std::optional<SkinFill> pressedBackground;
    std::optional<SkinColor> text;
    std::optional<SkinColor> hoverText;
    std::optional<SkinColor> pressedText;
    std::optional<SkinColor> border;
    std::optional<SkinColor> hoverBorder;
    std::optional<SkinColor> selectionBackground;
    std::optional<SkinColor> selectionText;
    std::optional<int> radius;   // pixels
    std::optional<int> padding;  // pixels
    std::optional<SkinFont> font;
    bool operator==(const ControlLook&) const = default;
};

struct SkinData {
    QString name;
    QString author;
    std::map<SkinPaletteRole, SkinColor> palette;
    WindowLook window;                  // [Window]: every window
    QMap<QString, WindowLook> windows;  // [Window <class>]: by the window's class name
    std::vector<ControlLook> controls;  // [Control <class>], in the file's order
    bool operator==(const SkinData&) const = default;

    // [Window] with the window class's own section over it.
    WindowLook LookOfWindow(const QString& className) const;
    // Visits every colour of the skin, gradients' both ends included.
    void ForEachColor(const std::function<void(SkinColor&)>& visit);
    // The skin with every colour's hue turned by `degrees`.
    SkinData WithHue(int degrees) const;
};

// A reader's result: the skin, or why the text is no skin.
struct SkinReadResult {
    std::optional<SkinData> skin;
    QString error;  // "line 4: ...", or what is wrong with the file as a whole
};

namespace SkinFile {

inline constexpr qint64 MaxSize = 256 * 1024;

// Reads skin text. Pictures are named relative to `skinFolder`, the folder of
// the skin file.
SkinReadResult Parse(const QByteArray& text, const QString& skinFolder);
// Reads a skin file; a missing, unreadable, empty, oversized or malformed
// file gives an error naming the file.
SkinReadResult Read(const QString& path);

}  // namespace SkinFile
