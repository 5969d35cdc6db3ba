#pragma once
#include "gui/controls/MessageBoxes.h"

#include <QList>

// Records the message boxes a window would show, and answers its questions
// from a list (Yes when the list is used up).
class RecordingMessageBoxes : public MessageBoxes {
public:
    enum class Icon { Information, Warning, Critical, Question };
    struct Message {
        Icon icon;
        QString title;
        QString text;
        bool operator==(const Message&) const = default;
    };

    void information(QWidget*, const QString& title, const QString& text) override {
        shown.append({Icon::Information, title, text});
    }
    void warning(QWidget*, const QString& title, const QString& text) override {
        shown.append({Icon::Warning, title, text});
    }
    void critical(QWidget*, const QString& title, const QString& text) override {
        shown.append({Icon::Critical, title, text});
    }
    bool question(QWidget*, const QString& title, const QString& text) override {
        shown.append({Icon::Question, title, text});
        return answers.isEmpty() ? true : answers.takeFirst();
    }

    QList<Message> shown;
    QList<bool> answers;  // true: Yes
};
