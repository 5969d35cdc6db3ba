#include "gui/cddb/frmcddb.h"

#include "core/cddb/CddbImport.h"
#include "core/cddb/CddbServerSettings.h"
#include "core/cddb/CddbTexts.h"
#include "core/cddb/CddbTitleStore.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/ZARivizoX.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Registry.h"
#include "core/startup/StartupRules.h"
#include "gui/controls/CentreOnScreen.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/controls/SkipOnFailure.h"
#include "gui/disc/TrackListAccess.h"
#include "gui/main/StatusPanels.h"
#include "gui/skin/SkinCommands.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kCaption = QStringLiteral(" CDDB - Internet connection is required to use this feature");
const QString kNoDiscMessage = QStringLiteral("Please insert an audio CD.");
const QString kDataDiscMessage =
    QStringLiteral("Can't retrieve info from a data CD. Please insert an audio CD and try again.");
const QString kInitialYear = QStringLiteral("2002");
const QString kDefaultPort = QStringLiteral("80");
const QString kEmailSetting = QStringLiteral("email");

// The window's client area, in twips, and how far beyond its lower right
// corner the server settings lie, so that they are never on screen. A
// window that its fonts make larger keeps the group as far beyond its
// corner.
constexpr int kClientWidthTwips = 5895;
constexpr int kClientHeightTwips = 3270;
constexpr int kServerGroupBeyondRightTwips = 7800 - kClientWidthTwips;
constexpr int kServerGroupBeyondBottomTwips = 6120 - kClientHeightTwips;
constexpr int kExtendedInfoMaxChars = 200;

int twipsToPixels(const QWidget* widget, int twips) { return twips * widget->logicalDpiX() / 1440; }

QString discChangedText() {
    return QStringLiteral("The disc in the drive changed while the CDDB server was being asked. Please look it "
                          "up again.");
}

QString noSuchMatchText(int index) {
    return QStringLiteral("There is no match %1 to show.").arg(index + 1);
}

}  // namespace

void openCddbWindow(QPointer<frmcddb>& window, const CddbWindowHost& host) {
    skipOnFailure([&host] {
        if (host.status.StatusPanelText(1) == StatusPanels::PlayingStatus)
            host.engine.Stop();
    });
    skipOnFailure([&window, &host] {
        // A window whose closing has released its component is on its way out.
        if (!window || !window->objCDDB)
            window = new frmcddb(host);
        window->txtemail->setText(
            SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, kEmailSetting).value_or(QString()));
    });
    DiscTracks& tracks = host.trackList.Tracks();
    if (tracks.isEmpty()) {
        host.messages.critical(host.mainWindow, StartupRules::AppTitle, kNoDiscMessage);
        return;
    }
    const int selected = host.trackList.SelectedTrack();
    if (tracks.contains(selected) && !tracks.track(selected).audio) {
        host.messages.critical(host.mainWindow, StartupRules::AppTitle, kDataDiscMessage);
        return;
    }
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    if (host.skin)
        skipOnFailure([&host] { SkinCommands::ApplyStoredHue(*host.skin); });
    skipOnFailure([&window, &host] { window->lstCDdrives->setCurrentIndex(host.trackList.SelectedDrive()); });
}

frmcddb::frmcddb(const CddbWindowHost& host)
    : QDialog(host.mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      host_(host), serverBoxes_(std::make_shared<CddbServerSettings>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(kCaption);
    setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));

    places_ = new QStackedWidget(this);
    places_->addWidget(buildSelectGroup());
    places_->addWidget(buildSubmitGroup());
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(places_, 1);
    layout->addWidget(buildActionGroup());
    buildServerGroup();
    connectHandlers();
    Form_Load();
    placeWindow();
}

frmcddb::~frmcddb() = default;

// ---- Building the window ----

QWidget* frmcddb::buildSelectGroup() {
    Frame7 = new QGroupBox(QStringLiteral("Select"));
    Titles = new QComboBox(Frame7);
    txtOutput = new QPlainTextEdit(Frame7);
    txtOutput->setReadOnly(true);
    txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(Frame7);
    layout->addWidget(Titles);
    layout->addWidget(txtOutput, 1);
    return Frame7;
}

QWidget* frmcddb::buildSubmitGroup() {
    Frame1 = new QGroupBox(QStringLiteral("Please enter CD info"));
    txtartist = new QLineEdit(Frame1);
    txttitle = new QLineEdit(Frame1);
    Combo1 = new QComboBox(Frame1);
    Combo1->addItems(CddbCategories);
    Combo1->setCurrentIndex(-1);
    txtyear = new QLineEdit(kInitialYear, Frame1);
    txtgenre = new QLineEdit(Frame1);
    txtextended = new QPlainTextEdit(Frame1);
    txtextended->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtemail = new QLineEdit(Frame1);

    auto* layout = new QGridLayout(Frame1);
    const auto addField = [this, layout](const QString& caption, QWidget* field, int row, int column) {
        layout->addWidget(new QLabel(caption, Frame1), row, column);
        layout->addWidget(field, row, column + 1);
    };
    addField(QStringLiteral("Artist:"), txtartist, 0, 0);
    addField(QStringLiteral("Title:"), txttitle, 0, 2);
    addField(QStringLiteral("Genre:"), Combo1, 1, 0);
    addField(QStringLiteral("Year"), txtyear, 1, 2);
    addField(QStringLiteral("Extended Genre:"), txtgenre, 2, 0);
    addField(QStringLiteral("Your valid email:"), txtemail, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("Extended Cd info:"), Frame1), 3, 0, 1, 4);
    layout->addWidget(txtextended, 4, 0, 1, 4);
    layout->setRowStretch(4, 1);
    return Frame1;
}

QWidget* frmcddb::buildActionGroup() {
    Frame6 = new QGroupBox(QStringLiteral("Action"), this);
    lstCDdrives = new QComboBox(Frame6);
    lstCDdrives->setEditable(true);
    lstCDdrives->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lstCDdrives->setMinimumContentsLength(14);
    cmdCDInfo = new QPushButton(QStringLiteral("CD &Info"), Frame6);
    cmdCDInfo->setDefault(true);
    cmdGenreList = new QPushButton(QStringLiteral("CDDB &Genre List"), Frame6);
    cmdSiteList = new QPushButton(QStringLiteral(" CDDB &Site List"), Frame6);
    Command1 = new QPushButton(QStringLiteral("Submit"), Frame6);
    cmdExit = new QPushButton(QStringLiteral("&Exit"), Frame6);

    auto* layout = new QVBoxLayout(Frame6);
    layout->addWidget(new QLabel(QStringLiteral("Drive:"), Frame6));
    layout->addWidget(lstCDdrives);
    for (QPushButton* button : {cmdCDInfo, cmdGenreList, cmdSiteList, Command1, cmdExit}) {
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return Frame6;
}

void frmcddb::buildServerGroup() {
    Frame2 = new QGroupBox(QStringLiteral("CDDB Server Settings"), this);
    txtCDDBServer = new QLineEdit(Frame2);
    txtCDDBPort = new QLineEdit(Frame2);
    cmdDefaultServer = new QPushButton(QStringLiteral("&Default Server"), Frame2);
    chkEnableCDDB = new QCheckBox(QStringLiteral("Enable CDDB &Lookups"), Frame2);
    chkEnableCDDB->setChecked(true);

    auto* layout = new QGridLayout(Frame2);
    auto* address = new QLabel(QStringLiteral("&Address:"), Frame2);
    address->setBuddy(txtCDDBServer);
    auto* port = new QLabel(QStringLiteral("Por&t:"), Frame2);
    port->setBuddy(txtCDDBPort);
    layout->addWidget(address, 0, 0);
    layout->addWidget(txtCDDBServer, 0, 1);
    layout->addWidget(port, 1, 0);
    layout->addWidget(txtCDDBPort, 1, 1);
    layout->addWidget(cmdDefaultServer, 2, 0, 1, 2);
    layout->addWidget(chkEnableCDDB, 3, 0, 1, 2);
    Frame2->adjustSize();
}

// A fixed size, at least the designed one; the server settings beyond the
// lower right corner; centred on the screen.
void frmcddb::placeWindow() {
    const QSize designed(twipsToPixels(this, kClientWidthTwips), twipsToPixels(this, kClientHeightTwips));
    setFixedSize(designed.expandedTo(sizeHint()));
    Frame2->move(width() + twipsToPixels(this, kServerGroupBeyondRightTwips),
                 height() + twipsToPixels(this, kServerGroupBeyondBottomTwips));
    centreOnScreen(this);
}

void frmcddb::connectHandlers() {
    connect(cmdCDInfo, &QPushButton::clicked, this, &frmcddb::on_cmdCDInfo_click);
    connect(Titles, &QComboBox::activated, this, &frmcddb::on_Titles_click);
    connect(cmdGenreList, &QPushButton::clicked, this, &frmcddb::on_cmdGenreList_click);
    connect(cmdSiteList, &QPushButton::clicked, this, &frmcddb::on_cmdSiteList_click);
    connect(Command1, &QPushButton::clicked, this, &frmcddb::on_Command1_click);
    connect(cmdDefaultServer, &QPushButton::clicked, this, &frmcddb::on_cmdDefaultServer_click);
    connect(cmdExit, &QPushButton::clicked, this, &frmcddb::on_cmdExit_click);
    connect(txtemail, &QLineEdit::textChanged, this, &frmcddb::on_txtemail_change);
    connect(txtextended, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtextended->toPlainText();
        if (text.size() <= kExtendedInfoMaxChars)
            return;
        const QSignalBlocker quiet(txtextended);
        txtextended->setPlainText(text.left(kExtendedInfoMaxChars));
        txtextended->moveCursor(QTextCursor::End);
    });
}

// The window's load, once its controls exist: every step of setting the
// window up from outside (component, drives, settings) is here. The
// component reads the disc of a drive by its name in the list, and the
// server boxes as each command found them.
void frmcddb::Form_Load() {
    // The window-load skin steps; the CDDB command applies the hue once the
    // window shows.
    if (host_.skin)
        skipOnFailure([this] { SkinCommands::RunWindowLoadSteps(*host_.skin, this, false); });
    skipOnFailure([this] {
        objCDDB = std::make_shared<DezezEVE>(host_.engine, [boxes = serverBoxes_] { return *boxes; });
        lstCDdrives->addItems(objCDDB->DriveNames());
        lstCDdrives->setCurrentIndex(-1);
    });
    skipOnFailure([this] {
        txtCDDBServer->setText(CddbSettings::Read(CddbSettings::Server));
        txtCDDBPort->setText(CddbSettings::Read(CddbSettings::Port));
        bool isNumber = false;
        const int enabled = CddbSettings::Read(CddbSettings::Enable).trimmed().toInt(&isNumber);
        if (isNumber && (enabled == 0 || enabled == 1))
            chkEnableCDDB->setChecked(enabled == 1);
    });
    skipOnFailure([this] { cmdCDInfo->setFocus(); });
}

// ---- Shared steps ----

void frmcddb::showSelectGroup() { places_->setCurrentWidget(Frame7); }

void frmcddb::showSubmitGroup() { places_->setCurrentWidget(Frame1); }

void frmcddb::setBusyCursor(bool busy) {
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

bool frmcddb::CheckServerSettings(QString* error) {
    *serverBoxes_ = CddbServerSettings{txtCDDBServer->text(), txtCDDBPort->text(), txtemail->text()};
    return ParseCddbPort(serverBoxes_->port, error).has_value();
}

bool frmcddb::chooseDrive(QString* error) {
    const auto drive = objCDDB->DriveIndex(lstCDdrives->currentText());
    if (!drive) {
        *error = objCDDB->ErrorDescription();
        return false;
    }
    if (*drive != host_.trackList.SelectedDrive())
        host_.trackList.SelectDrive(*drive);
    return true;
}

void frmcddb::showError(const QString& description) {
    setBusyCursor(false);
    txtOutput->setPlainText(CddbText::ErrorReport(description));
}

// While the server is asked, nothing may start another command or change
// what the answer is for; Exit stays.
void frmcddb::lockCommands(bool locked) {
    busy_ = locked;
    for (QWidget* command : QList<QWidget*>{cmdCDInfo, cmdGenreList, cmdSiteList, Command1, Titles, lstCDdrives})
        command->setEnabled(!locked);
}

void frmcddb::askServer(std::function<bool(DezezEVE&)> work, std::function<void(bool)> done) {
    lockCommands(true);
    auto answered = std::make_shared<bool>(false);
    QThread* thread = QThread::create([cddb = objCDDB, work = std::move(work), answered] { *answered = work(*cddb); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, answered, done = std::move(done)] {
        lockCommands(false);
        done(*answered);
        emit commandFinished();
    });
    thread->start();
}

// ---- CD Info and Choosing a match ----

void frmcddb::on_cmdCDInfo_click() {
    showSelectGroup();
    setBusyCursor(true);
    Titles->clear();
    txtOutput->setPlainText(CddbText::ReadingCd);
    QString error;
    if (chkEnableCDDB->isChecked()) {
        txtOutput->setPlainText(CddbText::QueryingDatabase);
        if (!CheckServerSettings(&error) || !chooseDrive(&error))
            return showError(error);
        const auto disc = objCDDB->ReadLoadedDisc();
        if (!disc)
            return showError(objCDDB->ErrorDescription());
        askServer([disc = *disc](DezezEVE& cddb) { return cddb.LookUp(disc); },
                  [this, engineDisc = host_.engine.DiscId()](bool found) { finishLookUp(found, engineDisc); });
        return;
    }
    Titles->addItem(CddbText::EnableLookupsNote);
    if (!chooseDrive(&error))
        return showError(error);
    if (!objCDDB->QueryLoadedDisc(2))
        return showError(objCDDB->ErrorDescription());
    Titles->setCurrentIndex(0);
    on_Titles_click(0);
}

// The matches go into Titles in the server's order, and the first is
// chosen. `engineDisc` is the engine's disc when the server was asked: the
// titles belong to that disc only.
void frmcddb::finishLookUp(bool found, const QString& engineDisc) {
    if (!found)
        return showError(objCDDB->ErrorDescription());
    if (host_.engine.DiscId() != engineDisc)
        return showError(discChangedText());
    for (const CddbDisc& disc : objCDDB->DiscMatches())
        Titles->addItem(CddbText::MatchEntry(disc));
    if (Titles->count() == 0)
        return showError(CddbText::NoMatch(engineDisc));
    Titles->setCurrentIndex(0);
    on_Titles_click(0);
}

void frmcddb::on_Titles_click(int index) {
    const QList<CddbDisc>& matches = objCDDB->DiscMatches();
    if (index < 0 || index >= matches.size())
        return showError(noSuchMatchText(index));
    ShowMatch(matches[index]);
}

void frmcddb::ShowMatch(const CddbDisc& disc) {
    setBusyCursor(true);
    txtOutput->setPlainText(CddbText::GettingTrackInfo);
    objDisc = disc;
    DiscTracks& tracks = host_.trackList.Tracks();
    const MatchImport import = ImportMatch(objDisc, tracks);
    txtOutput->setPlainText(import.text);
    if (const int lastImported = std::min(static_cast<int>(objDisc.Tracks.size()), tracks.count()))
        host_.trackList.SelectTrack(lastImported);
    setBusyCursor(false);
    if (!import.complete)
        return;
    strDiscID = host_.engine.DiscId();
    QString error;
    if (!SaveImportedTitles(&error))
        showError(error);
}

// Every row's title into the disc's title cache file, and the record's
// album data beside it; the last row stays selected.
bool frmcddb::SaveImportedTitles(QString* error) {
    DiscTracks& tracks = host_.trackList.Tracks();
    if (!::SaveImportedTitles(strDiscID, tracks, AlbumDataOf(objDisc), error))
        return false;
    host_.trackList.SelectTrack(tracks.count());
    return true;
}

// ---- Genre and site lists ----

void frmcddb::on_cmdGenreList_click() {
    showSelectGroup();
    setBusyCursor(true);
    Titles->clear();
    txtOutput->setPlainText(CddbText::GenresHeading);
    QString error;
    if (!CheckServerSettings(&error))
        return showError(error);
    auto genres = std::make_shared<QStringList>();
    askServer(
        [genres](DezezEVE& cddb) {
            const auto names = cddb.GenreNames();
            *genres = names.value_or(QStringList());
            return names.has_value();
        },
        [this, genres](bool listed) {
            if (!listed)
                return showError(objCDDB->ErrorDescription());
            txtOutput->setPlainText(CddbText::GenreList(*genres));
            setBusyCursor(false);
        });
}

void frmcddb::on_cmdSiteList_click() {
    showSelectGroup();
    setBusyCursor(true);
    Titles->clear();
    txtOutput->setPlainText(CddbText::SitesHeading);
    QString error;
    if (!CheckServerSettings(&error))
        return showError(error);
    auto sites = std::make_shared<QList<CddbSite>>();
    askServer(
        [sites](DezezEVE& cddb) {
            const auto list = cddb.SiteList();
            *sites = list.value_or(QList<CddbSite>());
            return list.has_value();
        },
        [this, sites](bool listed) {
            if (!listed)
                return showError(objCDDB->ErrorDescription());
            txtOutput->setPlainText(CddbText::SiteList(*sites));
            setBusyCursor(false);
        });
}

// ---- Submit ----

// The first click shows the fields; a click while they are shown checks the
// titles and sends the disc's description.
void frmcddb::on_Command1_click() {
    if (Frame1->isHidden()) {
        showSubmitGroup();
        txtartist->setFocus();
        return;
    }
    QString error;
    if (!chooseDrive(&error))
        return failSubmission(error);
    DiscTracks& tracks = host_.trackList.Tracks();
    if (const int untitled = FirstUntitledRow(tracks.titles())) {
        host_.messages.information(this, CddbText::DefaultTitleErrorTitle, CddbText::DefaultTitleError(untitled));
        host_.trackList.SelectTrack(untitled);
        hide();
        host_.trackList.RenameSelectedTitle();
        return;
    }
    const QString email = txtemail->text();
    Titles->clear();
    Titles->addItem(CddbText::SubmittingNote);
    setBusyCursor(true);
    if (!objCDDB->QueryLoadedDisc(2))
        return failSubmission(objCDDB->ErrorDescription());
    if (!CheckServerSettings(&error))
        return failSubmission(error);
    const SubmissionFields fields{txtartist->text(), txttitle->text(),  txtyear->text(),
                                  Combo1->currentText(), txtgenre->text(), txtextended->toPlainText()};
    const auto record = SubmissionRecord(objCDDB->DiscMatches().first(), tracks.titles(), fields, &error);
    if (!record)
        return failSubmission(error);
    objCDDB->SetSubmitter(email);
    Titles->setCurrentIndex(0);
    ShowMatch(*record);
    setBusyCursor(true);
    askServer([record = *record](DezezEVE& cddb) { return cddb.SubmitDisc(record, 1); },
              [this](bool sent) { finishSubmission(sent); });
}

void frmcddb::finishSubmission(bool sent) {
    if (!sent)
        return failSubmission(objCDDB->ErrorDescription());
    host_.messages.information(this, CddbText::SubmitDoneTitle, CddbText::SubmitDone);
    Titles->clear();
    setBusyCursor(false);
}

// The entry "Submitting demo data, please wait..." goes too: it stood for
// the record being sent, which is gone.
void frmcddb::failSubmission(const QString& description) {
    setBusyCursor(false);
    host_.messages.warning(this, CddbText::SubmitErrorTitle, description);
    Titles->clear();
}

// ---- Server settings and e-mail ----

void frmcddb::on_cmdDefaultServer_click() {
    txtCDDBServer->setText(CddbSettings::DefaultServer);
    txtCDDBPort->setText(kDefaultPort);
    chkEnableCDDB->setChecked(true);
}

void frmcddb::on_txtemail_change() {
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, kEmailSetting, txtemail->text());
}

// ---- Closing ----

void frmcddb::on_cmdExit_click() { close(); }

// Esc closes the window like Exit.
void frmcddb::reject() { close(); }

// A command still waiting for the server keeps the component until the
// server answers or the timeout ends it; its answer is then dropped.
void frmcddb::closeEvent(QCloseEvent* event) {
    skipOnFailure([this] { SaveServerSettings(); });
    setBusyCursor(false);
    objCDDB.reset();
    event->accept();
}

void frmcddb::SaveServerSettings() {
    CddbSettings::Save(CddbSettings::Server, txtCDDBServer->text());
    CddbSettings::Save(CddbSettings::Port, txtCDDBPort->text());
    CddbSettings::Save(CddbSettings::Enable, chkEnableCDDB->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}
