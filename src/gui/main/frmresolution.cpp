#include "gui/main/frmresolution.h"

#include "gui/main/DisplayMode.h"
#include "gui/controls/MessageBoxes.h"
#include "core/startup/StartupRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmresolution::frmresolution(MessageBoxes& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setWindowTitle(QStringLiteral("Change resolution"));
    Label1 = new QLabel(QStringLiteral("Select a screen solution to change"), this);
    cmd800 = new QPushButton(QStringLiteral("800 by 600"), this);
    cmd1024 = new QPushButton(QStringLiteral("1024 by 768"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd800);
    buttons->addWidget(cmd1024);
    layout->addLayout(buttons);
    connect(cmd800, &QPushButton::clicked, this, &frmresolution::on_cmd800_clicked);
    connect(cmd1024, &QPushButton::clicked, this, &frmresolution::on_cmd1024_clicked);
}

int frmresolution::ChangeRes(float width, float height, short bitsPerPixel) {
    return ChangeDisplayMode(int(width), int(height), bitsPerPixel) ? 1 : 0;
}

void frmresolution::on_cmd800_clicked() { changeAndEnd(800, 600); }

void frmresolution::on_cmd1024_clicked() { changeAndEnd(1024, 768); }

// The message is the same whether the mode changed or not.
void frmresolution::changeAndEnd(int width, int height) {
    ChangeRes(float(width), float(height), 16);
    messages_.information(this, StartupRules::AppTitle, QStringLiteral("Done! Please restart this program."));
    close();
}
