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
class QFrame;
class QLabel;
class ZARivizoX;
class frmMain;
class frmresolution;

// The About box, and the program's hidden start-up form: its start-up
// routine readies the settings, checks the machine and opens the main
// window. It stays loaded, hidden, as long as the program runs, and turns a
// request to end the program (SIGTERM, SIGINT, SIGHUP) into closing it; the
// main window's About command shows another one as the About window.
//
// The About window: a picture on the left; on the right, in a frame, the
// product's title, its version, the maker's notice, and two links in blue,
// the information e-mail address (Label9) and the maker's site (lbAInfo).
// The mouse over a link makes it bold, over the frame makes both normal.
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

    QLabel* imgLogo = nullptr;
    QFrame* Frame1 = nullptr;  // around the texts and links
    QLabel* lbAppTitle = nullptr;
    QLabel* lbAppVersion = nullptr;
    QLabel* lbCopyright = nullptr;
    QLabel* Label9 = nullptr;  // the information address; a click writes to support
    QLabel* lbAInfo = nullptr;  // the maker's site

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_quitRequests_requested();
    void on_Label9_clicked();
    void on_lbAInfo_clicked();
    void on_Label9_mouseMoved();
    void on_lbAInfo_mouseMoved();
    void on_Frame1_mouseMoved();

private:
    bool settingsUsable();
    void buildWindow();
    QLabel* addLink(const QString& text);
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
