#include "gui/skin/Skin.h"

#include "gui/skin/SkinLook.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>

namespace {

// The skin's rules stand in front of a control's own style sheet, between
// these two lines, so the control's own rules still win and taking the skin
// off leaves exactly the control's own sheet.
const QString kSheetStart = QStringLiteral("/* skin */\n");
const QString kSheetEnd = QStringLiteral("/* end of skin */\n");

QString withoutSkin(const QString& sheet) {
    if (!sheet.startsWith(kSheetStart))
        return sheet;
    const qsizetype end = sheet.indexOf(kSheetEnd);
    return end < 0 ? sheet : sheet.mid(end + kSheetEnd.size());
}

void setStyleSheetIfChanged(QWidget* control, const QString& sheet) {
    if (sheet != control->styleSheet())
        control->setStyleSheet(sheet);
}

// The window and every widget inside it, parents first; child windows and
// what they hold are left out.
QList<QWidget*> widgetsOf(QWidget* window) {
    QList<QWidget*> widgets{window};
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        for (QWidget* child : widgets[i]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                widgets << child;
        }
    }
    return widgets;
}

}  // namespace

void Skin::Hue::SetHue(int hue, bool /*windowLoading*/) { m_skin.setHue(hue); }

int Skin::Hue::GetHue() const { return m_skin.m_hue; }

Skin::Skin(QWidget* hostWindow) : QObject(hostWindow), m_host(hostWindow) {}

void Skin::LoadSkin(const QString& path) {
    const SkinReadResult read = SkinFile::Read(path);
    if (!read.skin)
        throw SkinLoadError(read.error.toStdString());
    auto loaded = std::make_shared<LoadedSkin>();
    loaded->path = QFileInfo(path).absoluteFilePath();
    loaded->data = *read.skin;
    QStringList pictures{loaded->data.window.picture};
    for (const WindowLook& look : loaded->data.windows)
        pictures << look.picture;
    for (const QString& picture : pictures) {
        if (picture.isEmpty() || loaded->pictures.contains(picture))
            continue;
        const QImage image(picture);
        if (image.isNull())
            throw SkinLoadError(QStringLiteral("%1: the picture %2 cannot be read").arg(path, picture).toStdString());
        loaded->pictures.insert(picture, image);
    }
    m_loaded = std::move(loaded);
    m_hue = 0;
}

QString Skin::LoadedFile() const { return m_loaded ? m_loaded->path : QString(); }

void Skin::ApplySkin(QWidget* window) {
    if (!m_loaded || !window)
        return;
    window = window->window();
    forgetClosedWindows();
    Dressed* dressed = dressedFor(window);
    if (dressed) {
        undress(*dressed);
    } else {
        m_dressed.push_back(Dressed{});
        dressed = &m_dressed.back();
        dressed->window = window;
    }
    dressed->skin = m_loaded;
    dressed->hue = m_hue;
    dress(*dressed);
    watchPolishing();
}

void Skin::RemoveSkin(bool everyWindow) {
    forgetClosedWindows();
    const auto leaves = [&](const Dressed& dressed) { return everyWindow || dressed.window == m_host; };
    for (Dressed& dressed : m_dressed) {
        if (leaves(dressed))
            undress(dressed);
    }
    m_dressed.erase(std::remove_if(m_dressed.begin(), m_dressed.end(), leaves), m_dressed.end());
    m_loaded.reset();
    watchPolishing();
}

bool Skin::Wears(const QWidget* window) const {
    return std::any_of(m_dressed.begin(), m_dressed.end(),
                       [window](const Dressed& dressed) { return dressed.window == window; });
}

// Windows that wear the loaded skin (the same contents, loaded by whichever
// window) take the new hue; windows in an older skin keep theirs.
void Skin::setHue(int hue) {
    m_hue = NormalizedHue(hue);
    if (!m_loaded)
        return;
    forgetClosedWindows();
    for (Dressed& dressed : m_dressed) {
        if (dressed.skin->data == m_loaded->data && dressed.hue != m_hue) {
            undress(dressed);
            dressed.hue = m_hue;
            dress(dressed);
        }
    }
}

// Palettes and fonts go on first and the style sheets last, so the style
// sheets' colours end up on top.
void Skin::dress(Dressed& dressed) {
    QWidget* window = dressed.window;
    const SkinData skin = dressed.skin->data.WithHue(dressed.hue);
    const WindowLook look = skin.LookOfWindow(QString::fromLatin1(window->metaObject()->className()));
    const QPalette own = window->palette();
    dressed.controlPalette = SkinLook::Palette(skin, look, own, QImage());
    dressed.windowPalette = look.picture.isEmpty()
                                ? dressed.controlPalette
                                : SkinLook::Palette(skin, look, own,
                                                    SkinLook::WithHue(dressed.skin->pictures.value(look.picture),
                                                                      dressed.hue));
    dressed.font.reset();
    if (look.font)
        dressed.font = SkinLook::Font(*look.font, window->font());
    dressed.styleSheet = SkinLook::StyleSheet(skin);

    // Every widget's own look is taken before the window's palette reaches
    // its children.
    for (QWidget* widget : widgetsOf(window))
        dressed.own.push_back(ownLookOf(widget));
    for (const OwnLook& own : dressed.own)
        wear(dressed, own);
}

Skin::OwnLook Skin::ownLookOf(QWidget* widget) {
    return OwnLook{widget, widget->palette(), widget->testAttribute(Qt::WA_SetPalette), widget->font(),
                   widget->testAttribute(Qt::WA_SetFont)};
}

// The skin's palette and font under the widget's own colours and font
// attributes, and for the controls directly inside the window the skin's
// style sheet in front of their own.
void Skin::wear(const Dressed& dressed, const OwnLook& own) {
    QWidget* widget = own.widget;
    const bool isWindow = widget == dressed.window;
    const QPalette& skinPalette = isWindow ? dressed.windowPalette : dressed.controlPalette;
    widget->setPalette(own.paletteSet && !isWindow ? own.palette.resolve(skinPalette) : skinPalette);
    if (dressed.font)
        widget->setFont(own.fontSet ? own.font.resolve(*dressed.font) : *dressed.font);
    if (widget->parentWidget() == dressed.window && !dressed.styleSheet.isEmpty())
        setStyleSheetIfChanged(widget, kSheetStart + dressed.styleSheet + kSheetEnd + withoutSkin(widget->styleSheet()));
}

// The style sheets come off first, so what they changed is undone before the
// own palettes and fonts go back, parents first.
void Skin::undress(Dressed& dressed) {
    for (const OwnLook& own : dressed.own) {
        if (own.widget)
            setStyleSheetIfChanged(own.widget, withoutSkin(own.widget->styleSheet()));
    }
    for (const OwnLook& own : dressed.own) {
        if (!own.widget)
            continue;
        // An empty palette or font puts back the inherited one.
        own.widget->setPalette(own.paletteSet ? own.palette : QPalette());
        own.widget->setFont(own.fontSet ? own.font : QFont());
    }
    dressed.own.clear();
}

Skin::Dressed* Skin::dressedFor(const QWidget* window) {
    const auto found = std::find_if(m_dressed.begin(), m_dressed.end(),
                                    [window](const Dressed& dressed) { return dressed.window == window; });
    return found == m_dressed.end() ? nullptr : &*found;
}

void Skin::forgetClosedWindows() {
    m_dressed.erase(std::remove_if(m_dressed.begin(), m_dressed.end(),
                                   [](const Dressed& dressed) { return dressed.window.isNull(); }),
                    m_dressed.end());
}

// While a window wears a skin, widgets shown in it for the first time are
// dressed as they are polished.
void Skin::watchPolishing() {
    qApp->removeEventFilter(this);
    if (!m_dressed.empty())
        qApp->installEventFilter(this);
}

bool Skin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Polish || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow())
        return false;
    Dressed* dressed = dressedFor(widget->window());
    const auto known = [widget](const OwnLook& own) { return own.widget == widget; };
    if (dressed && std::none_of(dressed->own.begin(), dressed->own.end(), known)) {
        dressed->own.push_back(ownLookOf(widget));
        wear(*dressed, dressed->own.back());
    }
    return false;
}
