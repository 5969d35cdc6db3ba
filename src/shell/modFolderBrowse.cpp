/*
 * Shows a folder chooser. When the user types a path that does not exist, it offers to create that
 * path and then selects it in the chooser.
 */
#include "shell/modFolderBrowse.h"

#include "shell/modMakeDir.h"

#include <QGuiApplication>
#include <QMessageBox>

// Returns an empty string when the chooser is cancelled; `flags` is ignored.
QString BrowseForFolder(QWidget* owner, const QString& title, quint32 /*flags*/) {
    FolderChooser chooser(owner, title);
    chooser.setTypedPathMissingHandler(BrowseCallback);
    if (chooser.exec() != QDialog::Accepted)
        return {};
    return chooser.ChosenPath();
}

ChooserReply BrowseCallback(FolderChooser& chooser) {
    const auto answer = QMessageBox::question(
        &chooser, QGuiApplication::applicationDisplayName(),
        QStringLiteral("The Path You Typed Does Not Exist!\nWould you like to create it?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return ChooserReply::StayOpen;
    // An empty typed path closes the chooser. Otherwise the chooser stays open on the typed path,
    // whether or not MakeFolderPath managed to create it.
    const QString typed = ReadTypedPath(&chooser);
    if (typed.isEmpty())
        return ChooserReply::Close;
    MakeFolderPath(typed);
    chooser.SelectFolder(typed);
    return ChooserReply::StayOpen;
}
