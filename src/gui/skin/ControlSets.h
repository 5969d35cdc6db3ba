#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

class ButtonEx;

// The two sets of controls that stand in the same places on the main window
// and the File Converter: the skinnable set (standard controls, shown while a
// skin is worn) and the own-drawn set (ButtonEx buttons and their like, shown
// with the skin "none"). Both run the same handlers; windows add their
// controls as they are built, and controls that are gone are left out.
class ControlSets {
public:
    void AddSkinnable(QWidget* control) { add(m_skinnable, control); }
    void AddOwnDrawn(QWidget* control) { add(m_ownDrawn, control); }
    // A picture's hot image, which stands over its resting image while the
    // mouse is there: either switch hides it.
    void AddHotImage(QWidget* control) { add(m_hotImages, control); }
    // Every control of `other` as well (one window's sets joining the
    // program's); a control already here is not added twice.
    void Add(const ControlSets& other);

    // Shows every skinnable control and hides every own-drawn one.
    void UseSkinnableControls() { show(true); }
    // The reverse.
    void UseOwnDrawnControls() { show(false); }

private:
    using Controls = QList<QPointer<QWidget>>;
    static void add(Controls& controls, QWidget* control);
    void show(bool skinnable);

    Controls m_skinnable;
    Controls m_ownDrawn;
    Controls m_hotImages;
};

// A ButtonEx of the own-drawn set: flat until the mouse is over it, the
// caption then in the system's highlight colour.
ButtonEx* MakeOwnDrawnButton(const QString& caption, QWidget* parent = nullptr);
