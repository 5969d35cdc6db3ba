#include "gui/main/frmMain.h"

#include "core/disc/TitleCache.h"
#include "core/disc/TrackTitles.h"
#include "core/disc/ZARivizoX.h"
#include "core/files/CheckDir.h"
#include "core/startup/StartupRules.h"
#include "gui/controls/CentreOnScreen.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/controls/SkipOnFailure.h"
#include "gui/cddb/frmcddb.h"
#include "gui/convert/frmconverter.h"
#include "gui/disc/TrackListPanel.h"
#include "gui/encode/ExtractionPanel.h"
#include "gui/main/HelpCommands.h"
#include "gui/main/frmAbout.h"
#include "gui/player/PlayerPanel.h"
#include "gui/skin/Skin.h"
#include "gui/skin/SkinCommands.h"
#include "gui/tags/frmChoose.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 660;
const QString kShowExtractor = QStringLiteral("&Show Extractor");
const QString kHideExtractor = QStringLiteral("&Hide Extractor");

}  // namespace

frmMain::frmMain(ZARivizoX& engine, QWidget* parent) : frmMain(engine, DialogMessageBoxes::instance(), parent) {}

frmMain::frmMain(ZARivizoX& engine, MessageBoxes& messages, QWidget* parent)
    : QMainWindow(parent), engine_(engine), messages_(messages) {
    setWindowTitle(StartupRules::MainCaption);
    // Fixed single border: no maximise box and no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    skn = new Skin(this);
    buildPanels();
    buildMenus();
    buildStatusBar();
    connectPanels();
    Form_Load();
}

// Top to bottom: the drive strip and track list, then the player panel or,
// in its place, the extraction panel.
void frmMain::buildPanels() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    TrackList = new TrackListPanel(engine_, *this, central);
    Frame1 = new PlayerPanel(engine_, *TrackList, *this, central);
    Frame4 = new ExtractionPanel(engine_, encoders_, *TrackList, *this, messages_, central);
    layout->addWidget(TrackList);
    layout->addWidget(Frame1);
    layout->addWidget(Frame4);
    central->setMinimumWidth(kWindowWidth);
    setCentralWidget(central);
    Frame1->AddControlSets(controlSets_);
    Frame4->AddControlSets(controlSets_);
}

// The panels talk to one another only through these connections and the
// track list's TrackListAccess.
void frmMain::connectPanels() {
    connect(TrackList, &TrackListPanel::contextMenuRequested, this, &frmMain::on_TrackList_contextMenuRequested);
    connect(TrackList, &TrackListPanel::playRequested, Frame1, &PlayerPanel::on_cmdplay_clicked);
    connect(Frame1, &PlayerPanel::playStarted, this, &frmMain::on_Frame1_playStarted);
    connect(Frame1, &PlayerPanel::extractorToggleRequested, this, &frmMain::on_mnuShowExtractor_triggered);
    connect(Frame4, &ExtractionPanel::hideRequested, this, &frmMain::on_mnuShowExtractor_triggered);
    connect(Frame4, &ExtractionPanel::jobRunningChanged, this, &frmMain::on_Frame4_jobRunningChanged);
}

void frmMain::buildMenus() {
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_X), this,
                                 &frmMain::on_mnuExit_triggered);
    buildEditMenu();
    mnuCDDB = menuBar()->addAction(QStringLiteral("&CDDB"), this, &frmMain::on_mnuCDDB_triggered);
    mnuShowExtractor = menuBar()->addAction(kShowExtractor, this, &frmMain::on_mnuShowExtractor_triggered);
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
    mnumoreskin = mnuSkin->addAction(QStringLiteral("More &Skins"), this, &frmMain::on_mnumoreskin_triggered);
}

void frmMain::buildHelpMenu() {
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuhelp2 = mnuHelp->addAction(QStringLiteral("&Help     "), QKeySequence(Qt::Key_F1), this,
                                  &frmMain::on_mnuhelp2_triggered);
    mnuhome = mnuHelp->addAction(QStringLiteral("Website"), this, &frmMain::on_mnuhome_triggered);
    mnuupdate = mnuHelp->addAction(QStringLiteral("Update"), this, &frmMain::on_mnuupdate_triggered);
    mnuHelp->addSeparator();
    mnucontact = mnuHelp->addAction(QStringLiteral("Contact us"), this, &frmMain::on_mnucontact_triggered);
    mnuHelpAbout = mnuHelp->addAction(QStringLiteral("About"), this, &frmMain::on_mnuHelpAbout_triggered);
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
    skipOnFailure([this] { SkinCommands::RunMainWindowLoadSteps(*skn, this, controlSets_); });
    skipOnFailure([this] { Frame4->SelectFirstFormat(); });
    skipOnFailure([this] { centreOnScreen(this); });
    skipOnFailure([this] { TrackList->FillDriveList(); });
    skipOnFailure([this] { Frame1->MirrorMixer(); });
    skipOnFailure([this] { Frame4->RestoreSaveFolder(); });
    skipOnFailure([this] { Frame4->FillQualityLists(); });
}

// The title cache lives in "CDDB" under the per-user data folder; CheckDir
// makes the folders of a file's path.
void frmMain::ensureCddbFolder() { CheckDir(TitleCacheFolder() + QStringLiteral("/cddb.txt")); }

// The window is as tall as its track list, one panel and status bar, and
// keeps that size; it is measured with the one control set the skin step
// then shows, never with both sets side by side.
void frmMain::fitWindowHeight() {
    SkinCommands::ChooseControlSet(controlSets_);
    adjustSize();
    setFixedSize(sizeHint());
}

// ---- Unload ----

void frmMain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload() {
    skipOnFailure([this] { TrackList->WriteTitleCache(); });
    skipOnFailure([this] { Frame4->StopRunningJob(); });
    skipOnFailure([this] { Frame4->ReleaseEncoders(); });
    skipOnFailure([this] { stopPlayback(); });
    skipOnFailure([this] { closeOpenedWindows(); });
}

// The windows opened from the menus go with the main window, so that the
// program ends.
void frmMain::closeOpenedWindows() {
    for (QWidget* window : std::initializer_list<QWidget*>{cddbWindow_, converter_, chooser_})
        if (window)
            window->close();
}

void frmMain::stopPlayback() {
    if (StatusPanelText(1) == PlayingStatus)
        engine_.Stop();
}

// ---- The panels ----

// The two panels take turns in one place; the window grows or shrinks by
// the difference of their heights, and stays on the screen.
void frmMain::setExtractorShown(bool shown) {
    if ((mnuShowExtractor->text() == kHideExtractor) == shown)
        return;
    const int difference = Frame4->sizeHint().height() - Frame1->height();
    const int height = this->height() + (shown ? difference : -difference);
    Frame1->setVisible(!shown);
    Frame4->setVisible(shown);
    mnuShowExtractor->setText(shown ? kHideExtractor : kShowExtractor);
    setFixedHeight(height);
    keepOnScreen(this);
}

void frmMain::on_mnuShowExtractor_triggered() { setExtractorShown(mnuShowExtractor->text() == kShowExtractor); }

// Starting playback brings the player panel back.
void frmMain::on_Frame1_playStarted() { setExtractorShown(false); }

// While a job runs the drive lists, the menus and the CDDB window (which
// can choose another drive and rename tracks) are locked.
void frmMain::on_Frame4_jobRunningChanged(bool running) {
    TrackList->setDriveChoiceEnabled(!running);
    if (cddbWindow_)
        cddbWindow_->setEnabled(!running);
    for (QMenu* menu : {mnuEdit, mnuSkin, mnuHelp, mnuFile, mnuWhileRipping})
        menu->menuAction()->setEnabled(!running);
    for (QAction* command : {mnuShowExtractor, mnuCDDB, mnuConverter, mnuTagEditor})
        command->setEnabled(!running);
}

void frmMain::on_TrackList_contextMenuRequested(const QPoint& globalPosition) { mnu->popup(globalPosition); }

// ---- Commands ----

void frmMain::on_mnuExit_triggered() { close(); }

void frmMain::on_mnuRename_triggered() { TrackList->RenameSelectedTitle(); }
void frmMain::on_mnuSelectAll_triggered() { TrackList->SetEveryCheckBox(true); }
void frmMain::on_mnuDeselectAll_triggered() { TrackList->SetEveryCheckBox(false); }
void frmMain::on_mnuUpperCase_triggered() { TrackList->ApplyToEveryTitle(UpperCaseTitle); }
void frmMain::on_mnuLowerCase_triggered() { TrackList->ApplyToEveryTitle(LowerCaseTitle); }
void frmMain::on_mnuCapitalize_triggered() { TrackList->ApplyToEveryTitle(CapitalizeTitle); }
void frmMain::on_mnuSentenceCase_triggered() { TrackList->ApplyToEveryTitle(SentenceCaseTitle); }
void frmMain::on_mnuDefaultTitles_triggered() { TrackList->ShowDefaultTitles(); }

void frmMain::on_mnuJitterNever_triggered() { engine_.setJitterMode(JitterCorrection::Never); }
void frmMain::on_mnuJitterOnError_triggered() { engine_.setJitterMode(JitterCorrection::OnReadError); }
void frmMain::on_mnuJitterAlways_triggered() { engine_.setJitterMode(JitterCorrection::Always); }

void frmMain::on_mnuTagEditor_triggered() { chooser_ = openTagEditor(this, messages_, skn); }

// From now on the skin commands switch the converter's controls as well.
void frmMain::on_mnuConverter_triggered() {
    converter_ = openFileConverter(this, messages_, skn);
    controlSets_.Add(converter_->controlSets);
}

void frmMain::on_mnuRandomHue_triggered() { SkinCommands::RandomHue(*skn); }
void frmMain::on_mnuNoSkin_triggered() { SkinCommands::NoSkin(*skn, controlSets_); }
void frmMain::on_mnuChangeSkin_triggered() { SkinCommands::ChangeSkin(*skn, this, controlSets_); }

void frmMain::on_mnuPopPlay_triggered() { Frame1->on_cmdplay_clicked(); }
void frmMain::on_mnuPopForward_triggered() { Frame1->on_cmdForward_clicked(); }
void frmMain::on_mnuPopBack_triggered() { Frame1->on_cmdback_clicked(); }

void frmMain::on_mnuCDDB_triggered() {
    openCddbWindow(cddbWindow_, CddbWindowHost{this, engine_, *TrackList, *this, messages_, skn});
}

// ---- Help and the web links ----

void frmMain::on_mnumoreskin_triggered() { openMakerPage(MakerSite::Page::Skins); }
void frmMain::on_mnuhelp2_triggered() { openHelpFile(this, messages_); }
void frmMain::on_mnuhome_triggered() { openMakerPage(MakerSite::Page::Home); }
void frmMain::on_mnuupdate_triggered() { openMakerPage(MakerSite::Page::News); }
void frmMain::on_mnucontact_triggered() { openMakerPage(MakerSite::Page::Contact); }

// The About window: not modal, owned by this window, made on first use;
// closing it unloads it.
void frmMain::on_mnuHelpAbout_triggered() {
    if (!about_) {
        about_ = new frmAbout(engine_, messages_, this);
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    about_->show();
    centreOnScreen(about_);
    about_->raise();
    about_->activateWindow();
}
