#pragma once
#include "core/skin/SkinFile.h"

#include <QFont>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// LoadSkin's failure: the file is missing, unreadable, empty or no skin.
class SkinLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The skinning component: holds one loaded skin at a time and dresses
// windows in it.
//
// A window wearing the skin gets the skin's palette and font on itself and
// on every control inside it (a control's own colours and font attributes
// stay), the background picture on the window, and the skin's style sheet in
// front of the own style sheet of each control directly inside it. Windows
// opened with a skinned window as their parent (dialogs, message boxes) are
// windows of their own and stay plain. Controls added to a skinned window
// later are dressed as they are first shown. Taking the skin off gives every
// control back exactly the palette, font and style sheet it had.
//
// The hue turns every colour of the skin, pictures included, by that many
// degrees; 0 shows the skin's own colours. Loading a skin sets the hue to 0.
class Skin : public QObject {
    Q_OBJECT
public:
    // The component's hue object.
    class Hue {
    public:
        // Turns the loaded skin to `hue` degrees on every open window that
        // wears it. `windowLoading` is true when a window's load asks, false
        // from the Random Hue command; both are drawn alike.
        void SetHue(int hue, bool windowLoading);
        // The hue in effect, 0 to 359.
        int GetHue() const;

    private:
        friend class Skin;
        explicit Hue(Skin& skin) : m_skin(skin) {}
        Skin& m_skin;
    };

    // `hostWindow` is the window that hosts the component (the main window).
    explicit Skin(QWidget* hostWindow = nullptr);

    // The file becomes the loaded skin, replacing the one loaded before.
    // Throws SkinLoadError when it cannot be loaded; the loaded skin then
    // stays as it was.
    void LoadSkin(const QString& path);
    // Dresses the window (or the window of the widget given) in the loaded
    // skin at the current hue. With no skin loaded the window stays as it is.
    void ApplySkin(QWidget* window);
    // Takes the skin off every window that wears one, or with `everyWindow`
    // false off the host window only (the others keep their skin until they
    // are opened again); then no skin stays loaded.
    void RemoveSkin(bool everyWindow = true);
    Hue& HueControl() { return m_hueControl; }

    bool IsLoaded() const { return m_loaded != nullptr; }
    // The loaded skin's file; "" with none.
    QString LoadedFile() const;
    bool Wears(const QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LoadedSkin {
        QString path;
        SkinData data;
        QMap<QString, QImage> pictures;  // by path
    };
    // A widget's palette and font before the skin.
    struct OwnLook {
        QPointer<QWidget> widget;
        QPalette palette;
        bool paletteSet = false;
        QFont font;
        bool fontSet = false;
    };
    // A window in a skin.
    struct Dressed {
        QPointer<QWidget> window;
        std::shared_ptr<const LoadedSkin> skin;
        int hue = 0;
        QPalette windowPalette;  // with the picture
        QPalette controlPalette;
        std::optional<QFont> font;
        QString styleSheet;
        std::vector<OwnLook> own;  // parents before their children
    };

    void setHue(int hue);
    void dress(Dressed& dressed);
    void undress(Dressed& dressed);
    static OwnLook ownLookOf(QWidget* widget);
    static void wear(const Dressed& dressed, const OwnLook& own);
    Dressed* dressedFor(const QWidget* window);
    void forgetClosedWindows();
    void watchPolishing();

    QPointer<QWidget> m_host;
    std::shared_ptr<const LoadedSkin> m_loaded;
    int m_hue = 0;
    std::vector<Dressed> m_dressed;
    Hue m_hueControl{*this};
};
