#include "gui/main/frmMain.h"

#include "gui/controls/MessageBoxes.h"
#include "gui/controls/SkipOnFailure.h"
#include "core/settings/Registry.h"
#include "core/startup/StartupRules.h"
#include "core/disc/TitleCache.h"
#include "gui/encode/OutputSettingsFrame.h"
#include "gui/controls/HoverImage.h"
#include "core/disc/ZARivizoX.h"
#include "core/files/CheckDir.h"
#include "gui/tags/frmChoose.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

namespace {

constexpr int kWindowWidth = 660;

}  // namespace

frmMain::frmMain(ZARivizoX& engine, QWidget* parent) : frmMain(engine, DialogMessageBoxes::instance(), parent) {}

frmMain::frmMain(ZARivizoX& engine, MessageBoxes& messages, QWidget* parent)
    : QMainWindow(parent), engine_(engine), messages_(messages) {
    setWindowTitle(StartupRules::MainCaption);
    // Fixed single border: no maximise box and no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    buildControls();
    buildMenus();
    buildStatusBar();
    Form_Load();
}

void frmMain::buildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* strip = new QHBoxLayout;
    cboDevices = new QComboBox(central);
    cboSpeeds = new QComboBox(central);
    strip->addWidget(cboDevices, 1);
    strip->addWidget(cboSpeeds);
    layout->addLayout(strip);
    connect(cboSpeeds, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            on_cboSpeeds_click();
    });
    connect(cboDevices, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            on_cboDevices_click();
    });

    buildTrackList(central);
    layout->addWidget(lvwTracks);

    buildPlayerPanel(central);
    layout->addWidget(Frame1);
    buildExtractionPanel(central);
    layout->addWidget(Frame4);

    central->setMinimumWidth(kWindowWidth);
    setCentralWidget(central);
}

void frmMain::buildMenus() {
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_X), this,
                                 &frmMain::on_mnuExit_triggered);
    buildEditMenu();
    mnuCDDB = menuBar()->addAction(QStringLiteral("&CDDB"), this, &frmMain::on_mnuCDDB_triggered);
    mnuShowExtractor = menuBar()->addAction(QStringLiteral("&Show Extractor"), this,
                                            &frmMain::on_mnuShowExtractor_triggered);
    buildRippingMenu();
    mnuConverter = menuBar()->addAction(QStringLiteral("File C&onverter"), this,
                                        &frmMain::on_mnuConverter_triggered);
    mnuTagEditor = menuBar()->addAction(QStringLiteral("&Tag Editor"), this,
                                        &frmMain::on_mnuTagEditor_triggered);
    buildSkinMenu();
    buildHelpMenu();
    buildContextMenu();
}

void frmMain::buildEditMenu() {
    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuRename = mnuEdit->addAction(QStringLiteral("Rename track"), QKeySequence(Qt::Key_F4), this,
                                   &frmMain::on_mnuRename_triggered);
    mnuSelectAll = mnuEdit->addAction(QStringLiteral("Select All Tracks"), QKeySequence(Qt::CTRL | Qt::Key_A),
                                      this, &frmMain::on_mnuSelectAll_triggered);
    mnuDeselectAll = mnuEdit->addAction(QStringLiteral("Deselect All Tracks"),
                                        QKeySequence(Qt::CTRL | Qt::Key_D), this,
                                        &frmMain::on_mnuDeselectAll_triggered);
    mnuEdit->addSeparator();
    mnuUpperCase = mnuEdit->addAction(QStringLiteral("UPPER CASE"), this, &frmMain::on_mnuUpperCase_triggered);
    mnuLowerCase = mnuEdit->addAction(QStringLiteral("lower case"), this, &frmMain::on_mnuLowerCase_triggered);
    mnuCapitalize = mnuEdit->addAction(QStringLiteral("Capitalize"), this, &frmMain::on_mnuCapitalize_triggered);
    mnuSentenceCase = mnuEdit->addAction(QStringLiteral("Sentence case"), this,
                                         &frmMain::on_mnuSentenceCase_triggered);
    mnuDefaultTitles = mnuEdit->addAction(QStringLiteral("Default Titles"), this,
                                          &frmMain::on_mnuDefaultTitles_triggered);
}

void frmMain::buildRippingMenu() {
    mnuWhileRipping = menuBar()->addMenu(QStringLiteral("While Ripping"));
    jitterChoices = new QActionGroup(this);
    const auto addChoice = [this](const QString& caption, void (frmMain::*handler)()) {
        QAction* choice = mnuWhileRipping->addAction(caption, this, handler);
        choice->setCheckable(true);
        jitterChoices->addAction(choice);
        return choice;
    };
    mnuJitterNever = addChoice(QStringLiteral("Do Not Use Jitter Correction"), &frmMain::on_mnuJitterNever_triggered);
    mnuJitterOnError = addChoice(QStringLiteral("Only Use Jitter Correction On Error"),
                                 &frmMain::on_mnuJitterOnError_triggered);
    mnuJitterAlways = addChoice(QStringLiteral("Always Use Jitter Correction"), &frmMain::on_mnuJitterAlways_triggered);
    mnuJitterNever->setChecked(true);
}

void frmMain::buildSkinMenu() {
    mnuSkin = menuBar()->addMenu(QStringLiteral("Sk&in"));
    mnuRandomHue = mnuSkin->addAction(QStringLiteral("&Random Hue"), QKeySequence(Qt::Key_F2), this,
                                      &frmMain::on_mnuRandomHue_triggered);
    mnuSkin->addSeparator();
    mnuNoSkin = mnuSkin->addAction(QStringLiteral("None"), this, &frmMain::on_mnuNoSkin_triggered);
    mnuChangeSkin = mnuSkin->addAction(QStringLiteral("&Change Skin"), this, &frmMain::on_mnuChangeSkin_triggered);
    mnuMoreSkins = mnuSkin->addAction(QStringLiteral("More &Skins"), this, &frmMain::on_mnuMoreSkins_triggered);
}

void frmMain::buildHelpMenu() {
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelpTopics = mnuHelp->addAction(QStringLiteral("&Help     "), QKeySequence(Qt::Key_F1), this,
                                       &frmMain::on_mnuHelpTopics_triggered);
    mnuWebsite = mnuHelp->addAction(QStringLiteral("Website"), this, &frmMain::on_mnuWebsite_triggered);
    mnuUpdate = mnuHelp->addAction(QStringLiteral("Update"), this, &frmMain::on_mnuUpdate_triggered);
    mnuHelp->addSeparator();
    mnuContact = mnuHelp->addAction(QStringLiteral("Contact us"), this, &frmMain::on_mnuContact_triggered);
    mnuAbout = mnuHelp->addAction(QStringLiteral("About"), this, &frmMain::on_mnuAbout_triggered);
}

// The context menu runs the same handlers as the Edit menu and the player.
void frmMain::buildContextMenu() {
    mnu = new QMenu(this);
    mnuPopRename = mnu->addAction(QStringLiteral("Rename track"), this, &frmMain::on_mnuRename_triggered);
    mnu->addSeparator();
    mnuPopPlay = mnu->addAction(QStringLiteral("Play"), this, &frmMain::on_mnuPopPlay_triggered);
    mnuPopForward = mnu->addAction(QStringLiteral("Forward"), this, &frmMain::on_mnuPopForward_triggered);
    mnuPopBack = mnu->addAction(QStringLiteral("Back"), this, &frmMain::on_mnuPopBack_triggered);
    mnu->addSeparator();
    mnuPopUpperCase = mnu->addAction(QStringLiteral("UPPER CASE"), this, &frmMain::on_mnuUpperCase_triggered);
    mnuPopLowerCase = mnu->addAction(QStringLiteral("lower case"), this, &frmMain::on_mnuLowerCase_triggered);
    mnuPopCapitalize = mnu->addAction(QStringLiteral("Capitalize"), this, &frmMain::on_mnuCapitalize_triggered);
    mnuPopSentenceCase = mnu->addAction(QStringLiteral("Sentence case"), this,
                                        &frmMain::on_mnuSentenceCase_triggered);
    mnuPopDefaultTitles = mnu->addAction(QStringLiteral("Default Titles"), this,
                                         &frmMain::on_mnuDefaultTitles_triggered);
}

void frmMain::buildStatusBar() {
    sbrStatus = new QStatusBar(this);
    sbrStatus->setSizeGripEnabled(false);
    for (QLabel*& panel : statusPanels_) {
        panel = new QLabel(sbrStatus);
        panel->setFrameShape(QFrame::StyledPanel);
        sbrStatus->addWidget(panel, 1);
    }
    setStatusBar(sbrStatus);
}

QString frmMain::StatusPanelText(int panel) const {
    if (panel < 1 || panel > int(statusPanels_.size()))
        return QString();
    return statusPanels_[panel - 1]->text();
}

void frmMain::SetStatusPanelText(int panel, const QString& text) {
    if (panel >= 1 && panel <= int(statusPanels_.size()))
        statusPanels_[panel - 1]->setText(text);
}

// ---- Load ----

void frmMain::Form_Load() {
    skipOnFailure([this] { ensureCddbFolder(); });
    skipOnFailure([this] { fitWindowHeight(); });
    skipOnFailure([this] { applySkin(); });
    skipOnFailure([this] { selectFirstOutputFormat(); });
    skipOnFailure([this] { centreOnScreen(); });
    skipOnFailure([this] { fillDriveList(); });
    skipOnFailure([this] { mirrorMixer(); });
    skipOnFailure([this] { restoreSaveFolder(); });
    skipOnFailure([this] { fillQualityLists(); });
}

// The title cache lives in "CDDB" under the per-user data folder; CheckDir
// makes the folders of a file's path.
void frmMain::ensureCddbFolder() { CheckDir(TitleCacheFolder() + QStringLiteral("/cddb.txt")); }

// The window is as tall as its strip, track list, one panel and status bar,
// and keeps that size.
void frmMain::fitWindowHeight() {
    adjustSize();
    setFixedSize(sizeHint());
}

// Skin files are not drawn yet; the skin setting already chooses the control
// set: standard buttons with a skin, the flat twins with the skin "none".
void frmMain::useControlSet(bool skinned) {
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(cmdplay), static_cast<QAbstractButton*>(cmdpause),
                                    static_cast<QAbstractButton*>(cmdstop), static_cast<QAbstractButton*>(cmdback),
                                    static_cast<QAbstractButton*>(cmdForward), static_cast<QAbstractButton*>(cmdeject),
                                    static_cast<QAbstractButton*>(cmdload), static_cast<QAbstractButton*>(cmdextract)})
        button->setVisible(skinned);
    for (QToolButton* twin : {cmdplay1, cmdpause1, cmdstop1, cmdback1, cmdforward1, cmdeject1, cmdload1, cmdextract1})
        twin->setVisible(!skinned);
    Slider2->setVisible(skinned);
    Slider2Caption->setVisible(skinned);
    Slider21->setVisible(!skinned);
    cmdgo->setVisible(skinned);
    cmdcancel->setVisible(skinned);
    cmdgo1->setVisible(!skinned);
    cmdcancel1->setVisible(!skinned);
    cmdfilename->setVisible(skinned);
    openf2->setVisible(skinned);
    cmdfilename1->setVisible(false);
    openf21->setVisible(false);
    cmdfilename21->setVisible(!skinned);
    openf1->setVisible(!skinned);
}

void frmMain::applySkin() {
    const QString skin = SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("skin")).value_or(QString());
    useControlSet(skin != QStringLiteral("none"));
}

// MP3 is the first format; choosing it attaches its encoder.
void frmMain::selectFirstOutputFormat() { OutputSettings->SelectEncoderKind(Mp3Kind); }

void frmMain::centreOnScreen() {
    const QScreen* display = screen();
    if (!display)
        return;
    const QRect area = display->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

// One entry per drive, "letter: vendor model"; the first is selected, which
// runs the drive selection. Entries added before a failing engine call stay.
void frmMain::fillDriveList() {
    {
        const QSignalBlocker quiet(cboDevices);
        cboDevices->clear();
        for (int drive = 0; drive < engine_.DriveCount(); ++drive) {
            cboDevices->addItem(engine_.DriveInfoA(drive) + QStringLiteral(": ") + engine_.DriveInfoB(drive) +
                                QStringLiteral(" ") + engine_.DriveInfoC(drive));
        }
        cboDevices->setCurrentIndex(-1);
    }
    if (cboDevices->count() > 0)
        cboDevices->setCurrentIndex(0);
}



void frmMain::restoreSaveFolder() {
    txtFilename->setText(
        SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("Save")).value_or(QString()));
}

void frmMain::fillQualityLists() { OutputSettings->FillQualityLists(); }

// ---- Unload ----

void frmMain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload() {
    skipOnFailure([this] { WriteTitleCache(); });
    skipOnFailure([this] { stopRunningJob(); });
    skipOnFailure([this] { releaseEncoders(); });
    skipOnFailure([this] { stopPlayback(); });
    skipOnFailure([this] { releaseCddb(); });
}

// Encoders are attached by the extraction panel.
// The engine lets go of the encoder before the frame that owns it goes.
void frmMain::releaseEncoders() {
    engine_.AttachEncoder(nullptr);
    engine_.setEncodeEnabled(false);
    m_objRipper = nullptr;
}

void frmMain::stopPlayback() {
    if (StatusPanelText(1) == PlayingStatus)
        engine_.Stop();
}

// The CDDB component arrives with the CDDB window.
void frmMain::releaseCddb() {}

// ---- Commands ----

void frmMain::on_mnuExit_triggered() { close(); }

// Commands whose windows and panels are not built yet do nothing.
void frmMain::on_mnuCDDB_triggered() {}
void frmMain::on_mnuConverter_triggered() {}
void frmMain::on_mnuTagEditor_triggered() { openTagEditor(this, messages_); }
void frmMain::on_mnuRandomHue_triggered() {}
void frmMain::on_mnuNoSkin_triggered() {}
void frmMain::on_mnuChangeSkin_triggered() {}
void frmMain::on_mnuMoreSkins_triggered() {}
void frmMain::on_mnuHelpTopics_triggered() {}
void frmMain::on_mnuWebsite_triggered() {}
void frmMain::on_mnuUpdate_triggered() {}
void frmMain::on_mnuContact_triggered() {}
void frmMain::on_mnuAbout_triggered() {}
void frmMain::on_mnuPopPlay_triggered() { on_cmdplay_click(); }
void frmMain::on_mnuPopForward_triggered() { on_cmdForward_click(); }
void frmMain::on_mnuPopBack_triggered() { on_cmdback_click(); }
