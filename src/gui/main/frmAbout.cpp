#include "gui/main/frmAbout.h"

#include "core/settings/UserStore.h"
#include "gui/controls/MessageBoxes.h"
#include "core/startup/StartupRules.h"
#include "gui/main/frmMain.h"
#include "gui/main/frmresolution.h"

#include <QGuiApplication>
#include <QScreen>

frmAbout::frmAbout(ZARivizoX& engine, MessageBoxes& messages, QWidget* parent)
    : QDialog(parent), engine_(engine), messages_(messages), instance_(StartupRules::MainCaption) {
    setWindowTitle(QStringLiteral("About..."));
    connect(&quitRequests_, &QuitRequests::requested, this, &frmAbout::on_quitRequests_requested);
}

frmAbout::~frmAbout() = default;

// In device pixels: a screen scaled by 2 shows its 1280 pixels as 640 of
// Qt's scaled ones.
QSize frmAbout::MeasureScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize() : QSize();
}

frmAbout::StartupResult frmAbout::Form_Load(QSize screen) {
    if (!settingsUsable())
        return StartupResult::SettingsUnusable;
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

// The settings store is made ready before anything reads it. A damaged store
// is set aside and the user told once; a store that cannot be written or is
// held by another program ends the program with the reason.
bool frmAbout::settingsUsable() {
    const UserStoreCheck check = PrepareUserStore(settingsLockWait_);
    const QString message = UserStoreMessage(check);
    switch (check.outcome) {
    case UserStoreCheck::Outcome::Ready: return true;
    case UserStoreCheck::Outcome::DamagedSetAside:
        messages_.information(nullptr, StartupRules::AppTitle, message);
        return true;
    case UserStoreCheck::Outcome::FolderNotWritable:
    case UserStoreCheck::Outcome::InUse: break;
    }
    messages_.warning(nullptr, QStringLiteral("Error"), message);
    return false;
}

// A request to end the program (the session ends, Ctrl+C, the terminal
// closed) closes its windows as the user would; closing the main window
// cancels a running job as Cancel does and writes the title cache.
void frmAbout::on_quitRequests_requested() {
    if (main_)
        main_->close();
    if (resolution_)
        resolution_->close();
}

// One copy per user: a second one says so and ends, leaving the first alone.
bool frmAbout::mainWindowMayOpen() {
    if (instance_.acquire())
        return true;
    messages_.information(nullptr, StartupRules::AppTitle, StartupRules::AlreadyRunningMessage);
    return false;
}
