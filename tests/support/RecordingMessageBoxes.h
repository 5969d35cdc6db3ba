#pragma once
#include "app/MessageBoxes.h"

#include <QList>

// Records the message boxes a window would show.
class RecordingMessageBoxes : public MessageBoxes {
public:
    enum class Icon { Information, Warning, Critical };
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

    QList<Message> shown;
};
