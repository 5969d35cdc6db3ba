#include "gui/main/frmAbout.h"

#include "core/settings/Installation.h"
#include "gui/controls/MessageBoxes.h"
#include "core/startup/StartupRules.h"
#include "gui/main/frmMain.h"
#include "gui/main/frmresolution.h"

#include <QGuiApplication>
#include <QScreen>

frmAbout::frmAbout(ZARivizoX& engine, MessageBoxes& messages, QWidget* parent)
    : QDialog(parent), engine_(engine), messages_(messages), instance_(StartupRules::MainCaption) {
    setWindowTitle(QStringLiteral("About..."));
}

frmAbout::~frmAbout() = default;

QSize frmAbout::MeasureScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

frmAbout::StartupResult frmAbout::Form_Load(QSize screen) {
    Installation::CopyUserDefaults();
    components_ = CheckComponents();

    if (!StartupRules::ScreenWideEnough(screen.width())) {
        messages_.information(nullptr, QStringLiteral("Error"),
                              StartupRules::ResolutionMessage(screen.width(), screen.height()));
        resolution_ = std::make_unique<frmresolution>(messages_);
        resolution_->show();
        hide();
        return StartupResult::ResolutionOffered;
    }
    if (!StartupRules::SkinSettingsPresent()) {
        messages_.warning(nullptr, QStringLiteral("Error"), StartupRules::SkinMissingMessage);
        return StartupResult::SkinMissing;
    }
    if (!mainWindowMayOpen())
        return StartupResult::AlreadyRunning;

    hide();
    main_ = std::make_unique<frmMain>(engine_, messages_);
    main_->show();
    return StartupResult::MainWindowShown;
}

// One copy per user: a second one says so and ends, leaving the first alone.
bool frmAbout::mainWindowMayOpen() {
    if (instance_.acquire())
        return true;
    messages_.information(nullptr, StartupRules::AppTitle, StartupRules::AlreadyRunningMessage);
    return false;
}
