#include "gui/skin/ControlSets.h"

#include "gui/controls/ButtonEx.h"

#include <QApplication>

// Controls that are gone leave the list as others join.
void ControlSets::add(Controls& controls, QWidget* control) {
    controls.removeIf([](const QPointer<QWidget>& known) { return known.isNull(); });
    if (control && !controls.contains(control))
        controls << control;
}

void ControlSets::Add(const ControlSets& other) {
    for (const auto& [mine, theirs] : {std::pair{&m_skinnable, &other.m_skinnable},
                                       std::pair{&m_ownDrawn, &other.m_ownDrawn},
                                       std::pair{&m_hotImages, &other.m_hotImages}}) {
        for (const QPointer<QWidget>& control : *theirs)
            add(*mine, control);
    }
}

void ControlSets::show(bool skinnable) {
    for (const QPointer<QWidget>& control : m_skinnable) {
        if (control)
            control->setVisible(skinnable);
    }
    for (const QPointer<QWidget>& control : m_ownDrawn) {
        if (control)
            control->setVisible(!skinnable);
    }
    for (const QPointer<QWidget>& control : m_hotImages) {
        if (control)
            control->hide();
    }
}

ButtonEx* MakeOwnDrawnButton(const QString& caption, QWidget* parent) {
    auto* button = new ButtonEx(parent);
    button->setCaption(caption);
    button->setAppearance(ButtonEx::Flat);
    button->setHighlightColor(QApplication::palette().color(QPalette::Highlight));
    return button;
}
