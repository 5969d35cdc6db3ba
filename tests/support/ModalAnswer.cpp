#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

ModalAnswer::ModalAnswer(std::function<void(QWidget*)> step, QWidget* below)
    : m_step(std::move(step)), m_below(below) {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

void ModalAnswer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_below || !modal->isVisible())
        return;
    m_timer.stop();
    m_seen = true;
    m_step(modal);
}

MessageBoxAnswer::MessageBoxAnswer(QMessageBox::StandardButton button, QWidget* below)
    : m_answer(
          [this, button](QWidget* modal) {
              auto* box = qobject_cast<QMessageBox*>(modal);
              QAbstractButton* answer = box ? box->button(button) : nullptr;
              if (!answer) {
                  ADD_FAILURE() << "expected a message box with the asked button, got "
                                << modal->metaObject()->className();
                  modal->close();
                  return;
              }
              m_text = box->text();
              m_icon = box->icon();
              answer->click();
          },
          below) {}
