#include "gui/main/HelpCommands.h"

#include "core/startup/StartupRules.h"
#include "gui/controls/MessageBoxes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

void openMakerPage(MakerSite::Page page) { QDesktopServices::openUrl(MakerSite::PageUrl(page)); }

void openHelpFile(QWidget* owner, MessageBoxes& messages) {
    const QString file = MakerSite::HelpFile();
    const QString shown = QDir::toNativeSeparators(file);
    if (!QFileInfo(file).isFile()) {
        messages.warning(owner, StartupRules::AppTitle,
                         QStringLiteral("The help file %1 was not found. Please reinstall this software.").arg(shown));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        messages.warning(owner, StartupRules::AppTitle,
                         QStringLiteral("No program could be started to show the help file %1.").arg(shown));
}
