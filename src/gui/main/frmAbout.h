#pragma once
#include "core/startup/ComponentCheck.h"
#include "core/startup/QuitRequests.h"
#include "core/startup/SingleInstance.h"

#include <QDialog>
#include <QSize>
#include <chrono>
#include <memory>
#include <vector>

class MessageBoxes;
class ZARivizoX;
class frmMain;
class frmresolution;

// The About box, and the program's hidden start-up form: its start-up
// routine readies the settings, checks the machine and opens the main
// window. It stays loaded, hidden, as long as the program runs, and turns a
// request to end the program (SIGTERM, SIGINT, SIGHUP) into closing it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    enum class StartupResult {
        MainWindowShown,    // the program runs
        ResolutionOffered,  // the screen is too narrow; the resolution window is open
        SettingsUnusable,   // the settings cannot be written or are in use; the program ends
        SkinMissing,        // broken installation; the program ends
        AlreadyRunning,     // another copy runs; the program ends
    };

    // The engine and the message boxes must outlive the form.
    frmAbout(ZARivizoX& engine, MessageBoxes& messages, QWidget* parent = nullptr);
    ~frmAbout() override;

    // The start-up routine, for a screen of the given size in pixels.
    StartupResult Form_Load(QSize screen);
    // The primary screen's size in device pixels.
    static QSize MeasureScreen();

    frmMain* mainWindow() const { return main_.get(); }
    frmresolution* resolutionWindow() const { return resolution_.get(); }
    const std::vector<ComponentStatus>& components() const { return components_; }
    // How long the start-up waits for a settings store another program holds.
    void setSettingsLockWait(std::chrono::milliseconds wait) { settingsLockWait_ = wait; }

private slots:
    void on_quitRequests_requested();

private:
    bool settingsUsable();
    bool mainWindowMayOpen();

    ZARivizoX& engine_;
    MessageBoxes& messages_;
    SingleInstance instance_;
    QuitRequests quitRequests_;
    std::chrono::milliseconds settingsLockWait_{3000};
    std::vector<ComponentStatus> components_;
    std::unique_ptr<frmresolution> resolution_;
    std::unique_ptr<frmMain> main_;
};
