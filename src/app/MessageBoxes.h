#pragma once
#include <QString>

class QWidget;

// The message boxes the program shows. Windows take them by reference, so
// tests can record the messages instead of showing a dialog.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Both wait until the user dismisses the box.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
};

// Real message boxes (QMessageBox).
class DialogMessageBoxes : public MessageBoxes {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
};
