#pragma once
#include <QString>

class QWidget;

// The message boxes the program shows. Every window and panel shows its
// messages through one of these, taken by reference, so tests record the
// messages (and answer the questions) instead of showing a dialog.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Each waits until the user dismisses the box.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with the buttons Yes and No; true when the answer is Yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
};

// Real message boxes (QMessageBox).
class DialogMessageBoxes : public MessageBoxes {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;

    // The program's one set of real message boxes.
    static DialogMessageBoxes& instance();
};
