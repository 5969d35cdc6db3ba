#pragma once
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

// Drives a modal window that code under test opens with exec(): waits, from
// inside the window's own event loop, until a modal widget other than
// `below` is active, then runs `step` on it once. Destroying the object stops
// the waiting.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> step, QWidget* below = nullptr);
    bool seen() const { return m_seen; }

private:
    void poll();

    std::function<void(QWidget*)> m_step;
    QPointer<QWidget> m_below;
    QTimer m_timer;
    bool m_seen = false;
};

// Answers the next message box with `button` and remembers what it said.
class MessageBoxAnswer {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton button, QWidget* below = nullptr);
    bool seen() const { return m_answer.seen(); }
    QString text() const { return m_text; }
    QMessageBox::Icon icon() const { return m_icon; }

private:
    QString m_text;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    ModalAnswer m_answer;
};
