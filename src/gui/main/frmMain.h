#pragma once
#include "core/encode/EncoderSet.h"
#include "gui/main/StatusPanels.h"
#include "gui/skin/ControlSets.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>

class ExtractionPanel;
class MessageBoxes;
class frmAbout;
class PlayerPanel;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPoint;
class QStatusBar;
class Skin;
class TrackListPanel;
class ZARivizoX;
class frmChoose;
class frmcddb;
class frmconverter;

// The main window: the drive strip and track list (TrackList), one of two
// panels in the same place, the player panel Frame1 or the extraction panel
// Frame4, the status bar and all menus. It hosts the CD engine and the
// encoders, wires the panels together and runs the menu commands. Closing it
// ends the program.
class frmMain : public QMainWindow, public StatusPanels {
    Q_OBJECT
public:
    // The engine and the message boxes must outlive the window.
    frmMain(ZARivizoX& engine, MessageBoxes& messages, QWidget* parent = nullptr);
    // With real message boxes.
    explicit frmMain(ZARivizoX& engine, QWidget* parent = nullptr);

    QString StatusPanelText(int panel) const override;
    void SetStatusPanelText(int panel, const QString& text) override;

    // The skinning component: every window the program skins wears the skin
    // it holds.
    Skin* skn = nullptr;

    // Shows the skinnable or the own-drawn controls, here and on the File
    // Converter.
    void UseSkinnableControls() { controlSets_.UseSkinnableControls(); }
    void UseOwnDrawnControls() { controlSets_.UseOwnDrawnControls(); }

    TrackListPanel* TrackList = nullptr;
    PlayerPanel* Frame1 = nullptr;      // player panel
    ExtractionPanel* Frame4 = nullptr;  // extraction panel, in the player panel's place
    QStatusBar* sbrStatus = nullptr;

    // Menus
    QMenu* mnuFile = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuRename = nullptr;
    QAction* mnuSelectAll = nullptr;
    QAction* mnuDeselectAll = nullptr;
    QAction* mnuUpperCase = nullptr;
    QAction* mnuLowerCase = nullptr;
    QAction* mnuCapitalize = nullptr;
    QAction* mnuSentenceCase = nullptr;
    QAction* mnuDefaultTitles = nullptr;
    QAction* mnuCDDB = nullptr;
    QAction* mnuShowExtractor = nullptr;
    QMenu* mnuWhileRipping = nullptr;
    QActionGroup* jitterChoices = nullptr;
    QAction* mnuJitterNever = nullptr;
    QAction* mnuJitterOnError = nullptr;
    QAction* mnuJitterAlways = nullptr;
    QAction* mnuConverter = nullptr;
    QAction* mnuTagEditor = nullptr;
    QMenu* mnuSkin = nullptr;
    QAction* mnuRandomHue = nullptr;
    QAction* mnuNoSkin = nullptr;
    QAction* mnuChangeSkin = nullptr;
    QAction* mnumoreskin = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuhelp2 = nullptr;
    QAction* mnuhome = nullptr;
    QAction* mnuupdate = nullptr;
    QAction* mnucontact = nullptr;
    QAction* mnuHelpAbout = nullptr;
    // The track list's context menu; never in the menu bar.
    QMenu* mnu = nullptr;
    QAction* mnuPopRename = nullptr;
    QAction* mnuPopPlay = nullptr;
    QAction* mnuPopForward = nullptr;
    QAction* mnuPopBack = nullptr;
    QAction* mnuPopUpperCase = nullptr;
    QAction* mnuPopLowerCase = nullptr;
    QAction* mnuPopCapitalize = nullptr;
    QAction* mnuPopSentenceCase = nullptr;
    QAction* mnuPopDefaultTitles = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_mnuExit_triggered();
    void on_mnuRename_triggered();
    void on_mnuSelectAll_triggered();
    void on_mnuDeselectAll_triggered();
    void on_mnuUpperCase_triggered();
    void on_mnuLowerCase_triggered();
    void on_mnuCapitalize_triggered();
    void on_mnuSentenceCase_triggered();
    void on_mnuDefaultTitles_triggered();
    void on_mnuCDDB_triggered();
    void on_mnuShowExtractor_triggered();
    void on_mnuJitterNever_triggered();
    void on_mnuJitterOnError_triggered();
    void on_mnuJitterAlways_triggered();
    void on_mnuConverter_triggered();
    void on_mnuTagEditor_triggered();
    void on_mnuRandomHue_triggered();
    void on_mnuNoSkin_triggered();
    void on_mnuChangeSkin_triggered();
    void on_mnumoreskin_triggered();
    void on_mnuhelp2_triggered();
    void on_mnuhome_triggered();
    void on_mnuupdate_triggered();
    void on_mnucontact_triggered();
    void on_mnuHelpAbout_triggered();
    void on_mnuPopPlay_triggered();
    void on_mnuPopForward_triggered();
    void on_mnuPopBack_triggered();
    void on_TrackList_contextMenuRequested(const QPoint& globalPosition);
    void on_Frame1_playStarted();
    void on_Frame4_jobRunningChanged(bool running);

private:
    void buildPanels();
    void connectPanels();
    void buildMenus();
    void buildEditMenu();
    void buildRippingMenu();
    void buildSkinMenu();
    void buildHelpMenu();
    void buildContextMenu();
    void buildStatusBar();
    void setExtractorShown(bool shown);

    // Load, in order; a failing step does not stop the next.
    void Form_Load();
    void ensureCddbFolder();
    void fitWindowHeight();

    // Unload, in order; a failing step does not stop the next.
    void Form_Unload();
    void stopPlayback();
    void closeOpenedWindows();

    ZARivizoX& engine_;
    MessageBoxes& messages_;
    EncoderSet encoders_;
    QPointer<frmcddb> cddbWindow_;  // the CDDB window while it is open
    QPointer<frmconverter> converter_;  // the File Converter while it is open
    QPointer<frmChoose> chooser_;  // the tag editor's chooser while it is open
    // The main window's controls and those of the File Converter once opened.
    ControlSets controlSets_;
    std::array<QLabel*, 4> statusPanels_{};
    QPointer<frmAbout> about_;  // the About window while it is loaded
};
