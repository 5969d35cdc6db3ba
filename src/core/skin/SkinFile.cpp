#include "core/skin/SkinFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <iterator>

namespace {

constexpr int MaxPixels = 32;
constexpr int MinPointSize = 4;
constexpr int MaxPointSize = 72;
constexpr int MaxTextLength = 100;

struct RoleName {
    SkinPaletteRole role;
    const char* name;
};

constexpr RoleName kPaletteRoles[] = {
    {SkinPaletteRole::Window, "window"},
    {SkinPaletteRole::WindowText, "window-text"},
    {SkinPaletteRole::Base, "base"},
    {SkinPaletteRole::AlternateBase, "alternate-base"},
    {SkinPaletteRole::Text, "text"},
    {SkinPaletteRole::Button, "button"},
    {SkinPaletteRole::ButtonText, "button-text"},
    {SkinPaletteRole::BrightText, "bright-text"},
    {SkinPaletteRole::Highlight, "highlight"},
    {SkinPaletteRole::HighlightedText, "highlighted-text"},
    {SkinPaletteRole::Link, "link"},
    {SkinPaletteRole::ToolTipBase, "tooltip-base"},
    {SkinPaletteRole::ToolTipText, "tooltip-text"},
    {SkinPaletteRole::Light, "light"},
    {SkinPaletteRole::Midlight, "midlight"},
    {SkinPaletteRole::Mid, "mid"},
    {SkinPaletteRole::Dark, "dark"},
    {SkinPaletteRole::Shadow, "shadow"},
    {SkinPaletteRole::PlaceholderText, "placeholder-text"},
    {SkinPaletteRole::DisabledText, "disabled-text"},
};

template <typename Field>
struct NamedField {
    const char* key;
    Field ControlLook::*field;
};

constexpr NamedField<std::optional<SkinFill>> kControlFills[] = {
    {"background", &ControlLook::background},
    {"hover-background", &ControlLook::hoverBackground},
    {"pressed-background", &ControlLook::pressedBackground},
};

constexpr NamedField<std::optional<SkinColor>> kControlColors[] = {
    {"text", &ControlLook::text},
    {"hover-text", &ControlLook::hoverText},
    {"pressed-text", &ControlLook::pressedText},
    {"border", &ControlLook::border},
    {"hover-border", &ControlLook::hoverBorder},
    {"selection-background", &ControlLook::selectionBackground},
    {"selection-text", &ControlLook::selectionText},
};

constexpr NamedField<std::optional<int>> kControlPixels[] = {
    {"radius", &ControlLook::radius},
    {"padding", &ControlLook::padding},
};

template <typename Table>
auto findKey(const Table& table, const QString& key) {
    return std::find_if(std::begin(table), std::end(table),
                        [&key](const auto& entry) { return key == QLatin1String(entry.key); });
}

// A fault in one line of the file.
struct LineError {
    QString message;
};

bool isClassName(const QString& text) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return name.match(text).hasMatch();
}

SkinColor colorValue(const QString& value) {
    const std::optional<SkinColor> color = ParseSkinColor(value);
    if (!color)
        throw LineError{QStringLiteral("\"%1\" is not a colour (write #rrggbb)").arg(value)};
    return *color;
}

SkinFill fillValue(const QString& value) {
    const QStringList colors = value.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (colors.size() < 1 || colors.size() > 2)
        throw LineError{QStringLiteral("\"%1\" is not a colour or a pair of colours").arg(value)};
    SkinFill fill{colorValue(colors.front()), std::nullopt};
    if (colors.size() == 2)
        fill.bottom = colorValue(colors.back());
    return fill;
}

int pixelsValue(const QString& value) {
    bool ok = false;
    const int pixels = value.toInt(&ok);
    if (!ok || pixels < 0 || pixels > MaxPixels)
        throw LineError{QStringLiteral("\"%1\" is not a number of pixels from 0 to %2").arg(value).arg(MaxPixels)};
    return pixels;
}

// "Family, size" followed by ", bold", ", italic" or ", bold italic".
SkinFont fontValue(const QString& value) {
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > 3)
        throw LineError{QStringLiteral("\"%1\" is not a font (write family, size[, bold italic])").arg(value)};
    SkinFont font;
    font.family = parts[0].trimmed();
    const bool familyIsPlain = std::all_of(font.family.begin(), font.family.end(), [](QChar c) {
        return c.isPrint() && !QStringLiteral("\"'\\;{}").contains(c);
    });
    if (font.family.isEmpty() || font.family.size() > MaxTextLength || !familyIsPlain)
        throw LineError{QStringLiteral("\"%1\" is not a font family name").arg(font.family)};
    bool ok = false;
    font.pointSize = parts[1].trimmed().toInt(&ok);
    if (!ok || font.pointSize < MinPointSize || font.pointSize > MaxPointSize)
        throw LineError{QStringLiteral("\"%1\" is not a font size from %2 to %3 points")
                            .arg(parts[1].trimmed())
                            .arg(MinPointSize)
                            .arg(MaxPointSize)};
    if (parts.size() == 3) {
        const QStringList styles = parts[2].simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& style : styles) {
            if (style.compare(QLatin1String("bold"), Qt::CaseInsensitive) == 0 && !font.bold)
                font.bold = true;
            else if (style.compare(QLatin1String("italic"), Qt::CaseInsensitive) == 0 && !font.italic)
                font.italic = true;
            else
                throw LineError{QStringLiteral("\"%1\" is not a font style (bold, italic)").arg(style)};
        }
        if (styles.isEmpty())
            throw LineError{QStringLiteral("the font's style is missing")};
    }
    return font;
}

QString textValue(const QString& value) {
    if (value.isEmpty() || value.size() > MaxTextLength)
        throw LineError{QStringLiteral("the text must have 1 to %1 characters").arg(MaxTextLength)};
    return value;
}

QString pictureValue(const QString& value, const QString& skinFolder) {
    if (value.isEmpty() || QDir::isAbsolutePath(value))
        throw LineError{QStringLiteral("\"%1\" is not a picture file named relative to the skin file").arg(value)};
    return QDir::cleanPath(QDir(skinFolder).absoluteFilePath(value));
}

class SkinParser {
public:
    explicit SkinParser(const QString& skinFolder) : m_folder(skinFolder) {}

    void parseLine(const QString& raw) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            return;
        if (line.startsWith(QLatin1Char('[')))
            startSection(line);
        else
            setKey(line);
    }

    SkinData finish() {
        if (m_skin.name.isEmpty())
            throw LineError{QStringLiteral("the file has no [Skin] section with a name")};
        return std::move(m_skin);
    }

private:
    enum class Section { None, Skin, Palette, Window, Control };

    void startSection(const QString& line) {
        if (!line.endsWith(QLatin1Char(']')))
            throw LineError{QStringLiteral("a section header ends with \"]\"")};
        const QStringList words =
            line.mid(1, line.size() - 2).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString kind = words.value(0).toLower();
        const QString className = words.value(1);
        const bool named = words.size() == 2 && isClassName(className);
        const bool single = words.size() == 1;
        if (single && kind == QLatin1String("skin"))
            m_section = Section::Skin;
        else if (single && kind == QLatin1String("palette"))
            m_section = Section::Palette;
        else if ((single || named) && kind == QLatin1String("window"))
            m_section = Section::Window;
        else if (named && kind == QLatin1String("control"))
            m_section = Section::Control;
        else
            throw LineError{QStringLiteral("unknown section %1").arg(line)};

        const QString id = kind + QLatin1Char(' ') + className;
        if (m_sections.contains(id))
            throw LineError{QStringLiteral("the section %1 appears twice").arg(line)};
        m_sections.insert(id);
        m_sectionTitle = line;
        m_className = className;
        m_keys.clear();
        if (m_section == Section::Control) {
            ControlLook look;
            look.className = className;
            m_skin.controls.push_back(look);
        }
    }

    void setKey(const QString& line) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            throw LineError{QStringLiteral("expected a section header or key = value")};
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (m_section == Section::None)
            throw LineError{QStringLiteral("the key \"%1\" stands before any section").arg(key)};
        if (m_keys.contains(key))
            throw LineError{QStringLiteral("the key \"%1\" appears twice in %2").arg(key, m_sectionTitle)};
        m_keys.insert(key);

        bool known = false;
        switch (m_section) {
        case Section::Skin: known = setSkinKey(key, value); break;
        case Section::Palette: known = setPaletteKey(key, value); break;
        case Section::Window: known = setWindowKey(currentWindow(), key, value); break;
        case Section::Control: known = setControlKey(m_skin.controls.back(), key, value); break;
        case Section::None: break;
        }
        if (!known)
            throw LineError{QStringLiteral("unknown key \"%1\" in %2").arg(key, m_sectionTitle)};
    }

    WindowLook& currentWindow() {
        return m_className.isEmpty() ? m_skin.window : m_skin.windows[m_className];
    }

    bool setSkinKey(const QString& key, const QString& value) {
        if (key == QLatin1String("name"))
            m_skin.name = textValue(value);
        else if (key == QLatin1String("author"))
            m_skin.author = textValue(value);
        else
            return false;
        return true;
    }

    bool setPaletteKey(const QString& key, const QString& value) {
        const auto* entry = std::find_if(std::begin(kPaletteRoles), std::end(kPaletteRoles),
                                         [&key](const RoleName& r) { return key == QLatin1String(r.name); });
        if (entry == std::end(kPaletteRoles))
            return false;
        m_skin.palette[entry->role] = colorValue(value);
        return true;
    }

    bool setWindowKey(WindowLook& look, const QString& key, const QString& value) {
        if (key == QLatin1String("background"))
            look.background = colorValue(value);
        else if (key == QLatin1String("text"))
            look.text = colorValue(value);
        else if (key == QLatin1String("font"))
            look.font = fontValue(value);
        else if (key == QLatin1String("picture"))
            look.picture = pictureValue(value, m_folder);
        else
            return false;
        return true;
    }

    static bool setControlKey(ControlLook& look, const QString& key, const QString& value) {
        if (const auto* fill = findKey(kControlFills, key); fill != std::end(kControlFills))
            look.*(fill->field) = fillValue(value);
        else if (const auto* color = findKey(kControlColors, key); color != std::end(kControlColors))
            look.*(color->field) = colorValue(value);
        else if (const auto* pixels = findKey(kControlPixels, key); pixels != std::end(kControlPixels))
            look.*(pixels->field) = pixelsValue(value);
        else if (key == QLatin1String("font"))
            look.font = fontValue(value);
        else
            return false;
        return true;
    }

    QString m_folder;
    SkinData m_skin;
    Section m_section = Section::None;
    QString m_sectionTitle;
    QString m_className;
    QSet<QString> m_sections;
    QSet<QString> m_keys;
};

SkinReadResult failure(const QString& error) { return SkinReadResult{std::nullopt, error}; }

}  // namespace

QString SkinPaletteRoleName(SkinPaletteRole role) {
    for (const RoleName& entry : kPaletteRoles) {
        if (entry.role == role)
            return QLatin1String(entry.name);
    }
    return QString();
}

WindowLook WindowLook::OverriddenBy(const WindowLook& over) const {
    WindowLook look = *this;
    if (over.background)
        look.background = over.background;
    if (over.text)
        look.text = over.text;
    if (over.font)
        look.font = over.font;
    if (!over.picture.isEmpty())
        look.picture = over.picture;
    return look;
}

WindowLook SkinData::LookOfWindow(const QString& className) const {
    const auto own = windows.constFind(className);
    return own == windows.constEnd() ? window : window.OverriddenBy(*own);
}

void SkinData::ForEachColor(const std::function<void(SkinColor&)>& visit) {
    const auto visitOptional = [&visit](std::optional<SkinColor>& color) {
        if (color)
            visit(*color);
    };
    const auto visitFill = [&visit](std::optional<SkinFill>& fill) {
        if (!fill)
            return;
        visit(fill->top);
        if (fill->bottom)
            visit(*fill->bottom);
    };
    const auto visitWindow = [&visitOptional](WindowLook& look) {
        visitOptional(look.background);
        visitOptional(look.text);
    };

    for (auto& entry : palette)
        visit(entry.second);
    visitWindow(window);
    for (WindowLook& look : windows)
        visitWindow(look);
    for (ControlLook& look : controls) {
        for (const auto& fill : kControlFills)
            visitFill(look.*(fill.field));
        for (const auto& color : kControlColors)
            visitOptional(look.*(color.field));
    }
}

SkinData SkinData::WithHue(int degrees) const {
    SkinData shifted = *this;
    shifted.ForEachColor([degrees](SkinColor& color) { color = ShiftHue(color, degrees); });
    return shifted;
}

namespace SkinFile {

SkinReadResult Parse(const QByteArray& text, const QString& skinFolder) {
    if (text.size() > MaxSize)
        return failure(QStringLiteral("the file is larger than %1 KiB").arg(MaxSize / 1024));
    if (text.trimmed().isEmpty())
        return failure(QStringLiteral("the file is empty"));
    if (text.contains('\0'))
        return failure(QStringLiteral("the file is not text"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(text);
    if (decoder.hasError())
        return failure(QStringLiteral("the file is not UTF-8 text"));

    SkinParser parser(skinFolder);
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    int number = 0;
    try {
        for (const QString& line : lines) {
            ++number;
            parser.parseLine(line);
        }
    } catch (const LineError& error) {
        return failure(QStringLiteral("line %1: %2").arg(number).arg(error.message));
    }
    try {
        return SkinReadResult{parser.finish(), QString()};
    } catch (const LineError& error) {
        return failure(error.message);
    }
}

SkinReadResult Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // One byte more than allowed tells an oversized file from a full one.
    const QByteArray text = file.read(MaxSize + 1);
    SkinReadResult result = Parse(text, QFileInfo(path).absolutePath());
    if (!result.skin)
        result.error = QStringLiteral("%1: %2").arg(path, result.error);
    return result;
}

}  // namespace SkinFile
