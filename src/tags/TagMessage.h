#pragma once
// The tag editor's message boxes pass through one function, so that tests
// can record them instead of waiting for a click.
#include <QMessageBox>
#include <QString>
#include <functional>

using TagMessageFunction = std::function<void(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& title, const QString& text)>;

// Shows a modal message box, or hands it to the function set below.
void showTagMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                    const QString& text);

// Replaces the message box; an empty function brings the box back.
void setTagMessageFunction(TagMessageFunction function);
