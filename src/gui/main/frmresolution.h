#pragma once
#include <QDialog>

class MessageBoxes;
class QLabel;
class QPushButton;

// Offers a larger display mode when the screen is too narrow. Either choice
// sets the mode, asks for a restart and ends the program; closing the
// window without a choice ends it too.
class frmresolution : public QDialog {
    Q_OBJECT
public:
    explicit frmresolution(MessageBoxes& messages, QWidget* parent = nullptr);

    // Sets the display mode; returns 1 when the mode was set, 0 when it could
    // not be. Callers do not look at the outcome.
    int ChangeRes(float width, float height, short bitsPerPixel);

    QLabel* Label1 = nullptr;
    QPushButton* cmd800 = nullptr;
    QPushButton* cmd1024 = nullptr;

private slots:
    void on_cmd800_clicked();
    void on_cmd1024_clicked();

private:
    void changeAndEnd(int width, int height);

    MessageBoxes& messages_;
};
