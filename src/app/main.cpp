#include "core/Version.h"
#include "core/disc/ZARivizoX.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/main/frmAbout.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonvale"));
    QApplication::setOrganizationName(QStringLiteral("Ambrel"));
    QApplication::setApplicationVersion(QStringLiteral(SONVALE_VERSION));
    // The desktop matches the windows to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.sonvale.Sonvale"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/about/org.sonvale.Sonvale.png")));

    const std::unique_ptr<ZARivizoX> engine = createCdEngine();
    frmAbout startup(*engine, DialogMessageBoxes::instance());
    switch (startup.Form_Load(frmAbout::MeasureScreen())) {
    case frmAbout::StartupResult::MainWindowShown:
    case frmAbout::StartupResult::ResolutionOffered:
        // Closing the last window (the main window, or the resolution window
        // with or without a choice) ends the program.
        return app.exec();
    case frmAbout::StartupResult::SettingsUnusable:
    case frmAbout::StartupResult::SkinMissing:
    case frmAbout::StartupResult::AlreadyRunning:
        break;
    }
    return 0;
}
