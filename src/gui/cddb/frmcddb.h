#pragma once
// The CDDB window: looks the disc in a drive up on a CDDB server, shows
// what the server knows of it and imports the titles of the chosen match
// into the main window's track list and the disc's title cache; lists the
// server's genres and sites; submits the disc's description.
#include "core/cddb/CddbRecords.h"
#include "core/cddb/DezezEVE.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class MessageBoxes;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class StatusPanels;
class Skin;
class TrackListAccess;
class ZARivizoX;

// What the CDDB window uses of the main window; everything must outlive the
// window.
struct CddbWindowHost {
    QWidget* mainWindow = nullptr;
    ZARivizoX& engine;
    TrackListAccess& trackList;
    StatusPanels& status;
    MessageBoxes& messages;
    Skin* skin = nullptr;  // the main window's skinning component
};

class frmcddb;

// The main window's "&CDDB" command: stops playback, fills the e-mail box
// (creating the window, which loads, when `window` is null), checks that an
// audio disc is listed (a message otherwise, the window staying hidden),
// then shows the window in front and chooses the main window's drive in it.
void openCddbWindow(QPointer<frmcddb>& window, const CddbWindowHost& host);

class frmcddb : public QDialog {
    Q_OBJECT
public:
    explicit frmcddb(const CddbWindowHost& host);
    ~frmcddb() override;

    // True while a command waits for the server. The window stays
    // responsive meanwhile; only its commands are locked.
    bool Busy() const { return busy_; }

    // ---- Controls ----
    QGroupBox* Frame7;  // "Select"
    QComboBox* Titles;
    QPlainTextEdit* txtOutput;
    QGroupBox* Frame1;  // "Please enter CD info", in Frame7's place
    QLineEdit* txtartist;
    QLineEdit* txttitle;
    QComboBox* Combo1;  // the genre of a submission
    QLineEdit* txtyear;
    QLineEdit* txtgenre;
    QPlainTextEdit* txtextended;
    QLineEdit* txtemail;
    QGroupBox* Frame6;  // "Action"
    QComboBox* lstCDdrives;
    QPushButton* cmdCDInfo;
    QPushButton* cmdGenreList;
    QPushButton* cmdSiteList;
    QPushButton* Command1;  // "Submit"
    QPushButton* cmdExit;
    QGroupBox* Frame2;  // "CDDB Server Settings", placed beyond the window's edge
    QLineEdit* txtCDDBServer;
    QLineEdit* txtCDDBPort;
    QPushButton* cmdDefaultServer;
    QCheckBox* chkEnableCDDB;

    // ---- State ----
    // The window's CDDB component, from the load to the closing. While a
    // command waits for the server, that command holds it too.
    std::shared_ptr<DezezEVE> objCDDB;
    CddbDisc objDisc;  // the record shown last
    QString strDiscID;  // the disc id that named the title cache file last

    // ---- Handlers ----
    void on_cmdCDInfo_click();
    void on_Titles_click(int index);
    void on_cmdGenreList_click();
    void on_cmdSiteList_click();
    void on_Command1_click();
    void on_cmdDefaultServer_click();
    void on_txtemail_change();
    void on_cmdExit_click();

signals:
    // A command that waited for the server is done.
    void commandFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* buildSelectGroup();
    QWidget* buildSubmitGroup();
    QWidget* buildActionGroup();
    void buildServerGroup();
    void connectHandlers();
    void Form_Load();
    void placeWindow();

    void showSelectGroup();
    void showSubmitGroup();
    void setBusyCursor(bool busy);
    // Reads the server boxes for the component; false (with *error) when the
    // port is no port number.
    bool CheckServerSettings(QString* error);
    // Chooses the drive named in lstCDdrives in the main window, which reads
    // its disc into the track list, unless it is chosen already.
    bool chooseDrive(QString* error);
    // The error steps of CD Info and Choosing a match.
    void showError(const QString& description);
    // Choosing a match: shows the record, imports its titles and writes the
    // title cache.
    void ShowMatch(const CddbDisc& disc);
    bool SaveImportedTitles(QString* error);
    void finishLookUp(bool found, const QString& discId);
    void finishSubmission(bool sent);
    void failSubmission(const QString& description);
    void lockCommands(bool locked);
    // Runs `work` (a call of objCDDB that only talks to the server) on a
    // thread of its own with the commands locked, then `done` here. A window
    // closed in between runs no `done`.
    void askServer(std::function<bool(DezezEVE&)> work, std::function<void(bool)> done);
    void SaveServerSettings();

    CddbWindowHost host_;
    QStackedWidget* places_;  // Frame7 or Frame1, one place
    // The server boxes as the component reads them, taken on this thread
    // before each command that asks the server.
    std::shared_ptr<CddbServerSettings> serverBoxes_;
    bool busy_ = false;
};
