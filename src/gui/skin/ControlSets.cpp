#include "gui/skin/ControlSets.h"

void ControlSets::show(bool skinnable) {
    for (const QPointer<QWidget>& control : m_skinnable) {
        if (control)
            control->setVisible(skinnable);
    }
    for (const QPointer<QWidget>& control : m_ownDrawn) {
        if (control)
            control->setVisible(!skinnable);
    }
}
