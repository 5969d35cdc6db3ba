#pragma once
// What the converter's two option dialogs share: modal, owned by the
// converter, a fixed border without minimise and maximise buttons, centred
// on the converter with their top edge on the converter's top edge, and
// Ok, Apply and Cancel.
#include <QDialog>

class QHBoxLayout;
class QPushButton;
class frmconverter;

class ConverterOptionsDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* cmdOk;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;

protected:
    explicit ConverterOptionsDialog(frmconverter& converter);

    // The row of Ok, Apply and Cancel, for the dialog's layout. Ok runs
    // apply() and closes the dialog, Apply runs it only, Cancel closes the
    // dialog.
    QHBoxLayout* buttonRow();
    virtual void apply() = 0;

    void resizeEvent(QResizeEvent* event) override;

    frmconverter& converter;
};
