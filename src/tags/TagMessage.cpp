/*
 * Sends every tag-editor message box through one replaceable function, which is held in a
 * function-local static.
 */
#include "TagMessage.h"

namespace {

TagMessageFunction& messageFunction() {
    static TagMessageFunction function;
    return function;
}

}  // namespace

void showTagMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                    const QString& text) {
    // An empty std::function tests false, so clearing the hook brings back the modal box.
    if (messageFunction()) {
        messageFunction()(parent, icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void setTagMessageFunction(TagMessageFunction function) {
    messageFunction() = std::move(function);
}
