#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

// The two sets of controls that stand in the same places on the main window
// and the File Converter: the skinnable set (standard controls, shown while a
// skin is worn) and the own-drawn set (ButtonEx buttons and their like, shown
// with the skin "none"). Both run the same handlers; windows add their
// controls as they are built, and controls that are gone are left out.
class ControlSets {
public:
    void AddSkinnable(QWidget* control) { m_skinnable << control; }
    void AddOwnDrawn(QWidget* control) { m_ownDrawn << control; }

    // Shows every skinnable control and hides every own-drawn one.
    void UseSkinnableControls() { show(true); }
    // The reverse.
    void UseOwnDrawnControls() { show(false); }

private:
    void show(bool skinnable);

    QList<QPointer<QWidget>> m_skinnable;
    QList<QPointer<QWidget>> m_ownDrawn;
};
