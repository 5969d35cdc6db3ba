#include "gui/skin/SkinLook.h"

#include <QPixmap>
#include <QStringList>

namespace {

QString fillText(const SkinFill& fill) {
    if (!fill.bottom)
        return SkinColorName(fill.top);
    return QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %1, stop: 1 %2)")
        .arg(SkinColorName(fill.top), SkinColorName(*fill.bottom));
}

QString fontText(const SkinFont& font) {
    QString text;
    if (font.italic)
        text += QStringLiteral("italic ");
    if (font.bold)
        text += QStringLiteral("bold ");
    return text + QStringLiteral("%1pt \"%2\"").arg(font.pointSize).arg(font.family);
}

// The declarations of one rule, "name: value;" each.
class Declarations {
public:
    void add(const char* name, const QString& value) {
        m_lines << QStringLiteral("    %1: %2;").arg(QLatin1String(name), value);
    }
    void add(const char* name, const std::optional<SkinColor>& color) {
        if (color)
            add(name, SkinColorName(*color));
    }
    void add(const char* name, const std::optional<SkinFill>& fill) {
        if (fill)
            add(name, fillText(*fill));
    }
    void addPixels(const char* name, const std::optional<int>& pixels) {
        if (pixels)
            add(name, QStringLiteral("%1px").arg(*pixels));
    }
    QString rule(const QString& selector) const {
        if (m_lines.isEmpty())
            return QString();
        return selector + QStringLiteral(" {\n") + m_lines.join(QLatin1Char('\n')) + QStringLiteral("\n}\n");
    }

private:
    QStringList m_lines;
};

QString rulesOf(const ControlLook& look, const std::optional<SkinColor>& disabledText) {
    Declarations normal;
    normal.add("background", look.background);
    normal.add("color", look.text);
    if (look.border)
        normal.add("border", QStringLiteral("1px solid ") + SkinColorName(*look.border));
    normal.addPixels("border-radius", look.radius);
    normal.addPixels("padding", look.padding);
    if (look.font)
        normal.add("font", fontText(*look.font));
    normal.add("selection-background-color", look.selectionBackground);
    normal.add("selection-color", look.selectionText);

    Declarations hover;
    hover.add("background", look.hoverBackground);
    hover.add("color", look.hoverText);
    hover.add("border-color", look.hoverBorder);

    Declarations pressed;
    pressed.add("background", look.pressedBackground);
    pressed.add("color", look.pressedText);

    // A text colour of the skin would otherwise hide that a control is off.
    Declarations disabled;
    if (look.text)
        disabled.add("color", disabledText);

    const QString& name = look.className;
    return normal.rule(name) + hover.rule(name + QStringLiteral(":hover")) +
           pressed.rule(name + QStringLiteral(":pressed")) + disabled.rule(name + QStringLiteral(":disabled"));
}

QPalette::ColorRole qtRole(SkinPaletteRole role) {
    switch (role) {
    case SkinPaletteRole::Window: return QPalette::Window;
    case SkinPaletteRole::WindowText: return QPalette::WindowText;
    case SkinPaletteRole::Base: return QPalette::Base;
    case SkinPaletteRole::AlternateBase: return QPalette::AlternateBase;
    case SkinPaletteRole::Text: return QPalette::Text;
    case SkinPaletteRole::Button: return QPalette::Button;
    case SkinPaletteRole::ButtonText: return QPalette::ButtonText;
    case SkinPaletteRole::BrightText: return QPalette::BrightText;
    case SkinPaletteRole::Highlight: return QPalette::Highlight;
    case SkinPaletteRole::HighlightedText: return QPalette::HighlightedText;
    case SkinPaletteRole::Link: return QPalette::Link;
    case SkinPaletteRole::ToolTipBase: return QPalette::ToolTipBase;
    case SkinPaletteRole::ToolTipText: return QPalette::ToolTipText;
    case SkinPaletteRole::Light: return QPalette::Light;
    case SkinPaletteRole::Midlight: return QPalette::Midlight;
    case SkinPaletteRole::Mid: return QPalette::Mid;
    case SkinPaletteRole::Dark: return QPalette::Dark;
    case SkinPaletteRole::Shadow: return QPalette::Shadow;
    case SkinPaletteRole::PlaceholderText: return QPalette::PlaceholderText;
    case SkinPaletteRole::DisabledText: break;
    }
    return QPalette::NoRole;
}

std::optional<SkinColor> paletteColor(const SkinData& skin, SkinPaletteRole role) {
    const auto entry = skin.palette.find(role);
    return entry == skin.palette.end() ? std::nullopt : std::optional<SkinColor>(entry->second);
}

}  // namespace

namespace SkinLook {

QColor ColorOf(SkinColor color) { return QColor(color.red, color.green, color.blue); }

// Tooltips draw with a palette of their own; the skin's tooltip colours reach
// them through a rule.
QString StyleSheet(const SkinData& skin) {
    Declarations toolTip;
    toolTip.add("background-color", paletteColor(skin, SkinPaletteRole::ToolTipBase));
    const std::optional<SkinColor> toolTipText = paletteColor(skin, SkinPaletteRole::ToolTipText);
    toolTip.add("color", toolTipText);
    if (toolTipText)
        toolTip.add("border", QStringLiteral("1px solid ") + SkinColorName(*toolTipText));
    QString sheet = toolTip.rule(QStringLiteral("QToolTip"));

    const std::optional<SkinColor> disabledText = paletteColor(skin, SkinPaletteRole::DisabledText);
    for (const ControlLook& look : skin.controls)
        sheet += rulesOf(look, disabledText);
    return sheet;
}

QPalette Palette(const SkinData& skin, const WindowLook& look, const QPalette& own, const QImage& picture) {
    const std::optional<SkinColor> button = paletteColor(skin, SkinPaletteRole::Button);
    const std::optional<SkinColor> window =
        look.background ? look.background : paletteColor(skin, SkinPaletteRole::Window);
    QPalette palette = own;
    if (button || window)
        palette = QPalette(button ? ColorOf(*button) : own.color(QPalette::Button),
                           window ? ColorOf(*window) : own.color(QPalette::Window));
    // Texts keep the disabled shade worked out above unless the skin gives
    // one ("disabled-text").
    const auto setColor = [&palette](QPalette::ColorRole role, SkinColor color) {
        if (role == QPalette::WindowText || role == QPalette::Text || role == QPalette::ButtonText) {
            palette.setColor(QPalette::Active, role, ColorOf(color));
            palette.setColor(QPalette::Inactive, role, ColorOf(color));
        } else {
            palette.setColor(role, ColorOf(color));
        }
    };
    for (const auto& [role, color] : skin.palette) {
        if (role != SkinPaletteRole::DisabledText)
            setColor(qtRole(role), color);
    }
    if (window)
        palette.setColor(QPalette::Window, ColorOf(*window));
    if (look.text)
        setColor(QPalette::WindowText, *look.text);
    if (const std::optional<SkinColor> disabled = paletteColor(skin, SkinPaletteRole::DisabledText)) {
        for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, text, ColorOf(*disabled));
    }
    if (!picture.isNull())
        palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(picture)));
    return palette;
}

QFont Font(const SkinFont& font, const QFont& own) {
    QFont result = own;
    result.setFamily(font.family);
    result.setPointSize(font.pointSize);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    return result;
}

QImage WithHue(const QImage& picture, int degrees) {
    if (NormalizedHue(degrees) == 0)
        return picture;
    QImage shifted = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shifted.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shifted.scanLine(y));
        for (int x = 0; x < shifted.width(); ++x) {
            const SkinColor turned = ShiftHue(SkinColor{qRed(line[x]), qGreen(line[x]), qBlue(line[x])}, degrees);
            line[x] = qRgba(turned.red, turned.green, turned.blue, qAlpha(line[x]));
        }
    }
    return shifted;
}

}  // namespace SkinLook
