#include "gui/files/BrowseForFolder.h"

#include "core/files/MakeFolderPath.h"
#include "gui/controls/MessageBoxes.h"

#include <QGuiApplication>
#include <QLineEdit>

namespace {

const QString kCreateQuestion = QStringLiteral("The Path You Typed Does Not Exist!\nWould you like to create it?");
const QString kCreateFailed = QStringLiteral("Could not Create Destination Folder.");

}  // namespace

QString BrowseForFolder(QWidget* owner, const QString& title, quint32 /*flags*/, MessageBoxes& messages) {
    FolderChooser chooser(owner, title);
    chooser.setTypedPathMissingHandler([&messages](FolderChooser& shown) { return BrowseCallback(shown, messages); });
    if (chooser.exec() != QDialog::Accepted)
        return {};
    return chooser.ChosenPath();
}

ChooserReply BrowseCallback(FolderChooser& chooser, MessageBoxes& messages) {
    const QString appTitle = QGuiApplication::applicationDisplayName();
    if (!messages.question(&chooser, appTitle, kCreateQuestion))
        return ChooserReply::StayOpen;
    const QString typed = ReadTypedPath(&chooser);
    if (typed.isEmpty())
        return ChooserReply::Close;
    if (!MakeFolderPath(typed))
        messages.warning(&chooser, appTitle, kCreateFailed);
    chooser.SelectFolder(typed);
    return ChooserReply::StayOpen;
}

QString ReadTypedPath(const QWidget* chooser) {
    const auto* edit = chooser->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return edit ? edit->text() : QString();
}
