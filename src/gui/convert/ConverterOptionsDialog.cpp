#include "gui/convert/ConverterOptionsDialog.h"

#include "gui/convert/frmconverter.h"

#include <QHBoxLayout>
#include <QPushButton>

ConverterOptionsDialog::ConverterOptionsDialog(frmconverter& converter)
    : QDialog(&converter, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      converter(converter) {
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(cmdApply, &QPushButton::clicked, this, [this] { apply(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QHBoxLayout* ConverterOptionsDialog::buttonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cmdOk);
    row->addWidget(cmdApply);
    row->addWidget(cmdCancel);
    return row;
}

void ConverterOptionsDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const QRect owner = converter.frameGeometry();
    move(owner.left() + (owner.width() - frameGeometry().width()) / 2, owner.top());
}
