/*
 * Runs the file converter window: a list of source files, an output panel, and a convert row with
 * a progress bar. Panel choices live in members (Frequency, CHANNELS, G723Bits, G726Bits,
 * ACMFileName, wmaProfile). panelSettings gathers them, and ApplyOutputSettings pushes them to the
 * writer FileW with applyToWriter, using the Rule from ruleFor to show and enable controls. The
 * Set button opens the MP3 or Ogg dialog through std::function hooks, or picks an ACM sample file.
 * Convert runs ConvertNext synchronously; the progress callback pumps events so Cancel and Close
 * can arrive mid-run. flgConvert, runActive and deleteAfterRun coordinate those cases.
 */
#include "gui/convert/frmconverter.h"

#include "core/convert/AudioFile.h"
#include "core/convert/ConversionJob.h"
#include "core/files/CheckDir.h"
#include "core/settings/Registry.h"
#include "core/startup/StartupRules.h"
#include "gui/controls/ButtonEx.h"
#include "gui/controls/ControlPictures.h"
#include "gui/controls/HoverImage.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/controls/cpvProgressBar.h"
#include "gui/convert/frmMP3.h"
#include "gui/convert/frmOgg.h"
#include "gui/files/BrowseForFolder.h"
#include "gui/skin/SkinCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using namespace ConverterPanel;

const QString kTitle = QStringLiteral("File Converter");
const QString kConvert = QStringLiteral("Convert");
const QString kCancel = QStringLiteral("Cancel");
const QString kDeleteDisabled = QStringLiteral("&Delete Source (disabled)");
const QString kDeleteEnabled = QStringLiteral("&Delete Source (enabled)");
const QString kAddTitle = QStringLiteral("Select Files... (hold Ctrl and click or drag to select multiple files");
const QString kSampleTitle = QStringLiteral("*** Please open an audio file to set ACM output rate...***");
const QString kSaveToTitle = QStringLiteral("Select a folder to store your songs");
constexpr quint32 kNewDialogStyle = 64;
// The timer fires every 1000 ms while a cancelled run's partial output is still waiting to be
// removed.
constexpr int kTimer1Interval = 1000;

// The converter's file filter: the six kinds of source it reads.
const QStringList kSourceFilters = {
    QStringLiteral("Wav files (*.wav)"),
    QStringLiteral("MPEG files (*.mp3 *.mp2 *.mp1 *.mpeg)"),
    QStringLiteral("Ogg Vorbis files (*.ogg)"),
    QStringLiteral("AVI files (*.avi)"),
    QStringLiteral("MPPlus files (*.mpc *.mp+)"),
    QStringLiteral("WMA files (*.wma)"),
};

// "Error FileRead 2", "Error FileRead-2".
QString errorText(const QString& prefix, int code) {
    // A negative code already starts with its minus sign, so the space is inserted only for 0 and
    // up.
    return prefix + (code >= 0 ? QStringLiteral(" %1").arg(code) : QString::number(code));
}

// Selects an entry from code without running the list's handler; the caller
// then does what the handler does, once.
void selectInCode(QComboBox* list, int index) {
    // Signals are blocked only until the blocker goes out of scope at the end of this function.
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
}

}  // namespace

frmconverter* openFileConverter(QWidget* mainWindow, MessageBoxes& messages, Skin* skin) {
    // QPointer turns null once the window deletes itself on close, so the next call builds a new
    // window; until then every call reuses the same one.
    static QPointer<frmconverter> converter;
    if (!converter) {
        converter = new frmconverter(messages, mainWindow, skin);
        converter->setAttribute(Qt::WA_DeleteOnClose);
        if (mainWindow)
            QObject::connect(mainWindow, &QObject::destroyed, converter, &QWidget::close);
    }
    converter->show();
    converter->raise();
    converter->activateWindow();
    // The main window is minimized while the converter is shown; closeEvent restores it.
    if (mainWindow)
        mainWindow->showMinimized();
    SkinCommands::ChooseControlSet(converter->controlSets);
    return converter;
}

// With no parent this is a top-level window of its own; the flags keep only title, system menu,
// minimize and close.
frmconverter::frmconverter(MessageBoxes& messages, QWidget* mainWindow, Skin* skin)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      messages(messages), mainWindow(mainWindow) {
    setWindowTitle(kTitle);
    // The reader and writer are QObject children, so they are deleted with the window.
    FileR = new AudioFile(this);
    FileW = new AudioFile(this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimer1Interval);
    // The hooks open modal dialogs on the stack; on_cmdMP3_click checks that a hook is set before
    // calling it.
    showMp3Options = [](frmconverter& converter) { frmMP3(converter).exec(); };
    showOggOptions = [](frmconverter& converter) { frmOgg(converter).exec(); };

    buildMenu();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(buildFileInput(), 1);
    layout->addWidget(buildOutputPanel());
    layout->addWidget(buildConvertRow());
    setCentralWidget(central);
    for (QWidget* control : std::initializer_list<QWidget*>{cmdConvert, cmdsaveto, cmdopen})
        controlSets.AddSkinnable(control);
    for (QWidget* control : std::initializer_list<QWidget*>{cmdconvert1, cmdsaveto2})
        controlSets.AddOwnDrawn(control);
    UseSkinnableControls();
    connectHandlers();
    // Loading runs after connectHandlers so that on_cbooutput_click and the outputfile text
    // handler react to the loaded values.
    loadWindow();
    if (skin)
        SkinCommands::RunWindowLoadSteps(*skin, this);
    // The window is fixed at its size hint, but never smaller than 640 by 480.
    setFixedSize(sizeHint().expandedTo(QSize(640, 480)));
}

frmconverter::~frmconverter() = default;

// ---- Building the window ----

void frmconverter::buildMenu() {
    QMenuBar* bar = menuBar();
    mnuadd = bar->addAction(QStringLiteral("&Add"));
    mnuremove = bar->addAction(QStringLiteral("&Remove"));
    mnuclear = bar->addAction(QStringLiteral("&Clear"));
    // The menu title doubles as a status display and is switched by on_mnudelete_click.
    mnuoption = bar->addMenu(kDeleteDisabled);
    mnudelete = mnuoption->addAction(QStringLiteral("Delete source file after successful conversion"));
    mnudelete->setCheckable(true);
    mnuexit = bar->addAction(QStringLiteral("Close"));
}

QWidget* frmconverter::buildFileInput() {
    frmEvent = new QGroupBox(QStringLiteral("File input"));
    listbox = new QListWidget(frmEvent);
    listbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* layout = new QVBoxLayout(frmEvent);
    layout->addWidget(listbox);
    return frmEvent;
}

QWidget* frmconverter::buildOutputPanel() {
    saveto = new QGroupBox;
    // The filter watches the panel for Enter events, which put the resting folder image back.
    saveto->installEventFilter(this);
    outputfile = new QLineEdit(saveto);
    outputfile->setReadOnly(true);
    cmdsaveto = new QPushButton(QStringLiteral("Save to"), saveto);
    cmdsaveto->setToolTip(QStringLiteral("Output directory"));
    cmdsaveto2 = MakeOwnDrawnButton(QStringLiteral("Save to"), saveto);
    cmdsaveto2->setToolTip(cmdsaveto->toolTip());
    cmdopen = new QPushButton(QStringLiteral("Open"), saveto);
    cmdopen->setToolTip(QStringLiteral("Open output directory"));
    // Image1 shows the resting look and Image2 the hot one. Entering Image1 swaps them, and
    // entering the panel swaps them back.
    Image1 = new HoverImage(QStyle::SP_DirOpenIcon, HoverImage::Look::Resting, QString(), saveto);
    Image2 = new HoverImage(QStyle::SP_DirOpenIcon, HoverImage::Look::Hot, QStringLiteral("Open Output Directory"),
                            saveto);
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->hide();

    lbloutputformat = new QLabel(QStringLiteral("Output format"), saveto);
    cbooutput = new QComboBox(saveto);
    cbooutput->addItems(outputFormatListTexts());
    lblfreq = new QLabel(QStringLiteral("Frequency"), saveto);
    cbohz = new QComboBox(saveto);
    cbohz->addItems(frequencyTexts(FrequencyList::Eight));
    // The button indexes 1 and 2 are the channel counts stored in CHANNELS by on_opChannels_click.
    opChannels[1] = new QRadioButton(QStringLiteral("Mono"), saveto);
    opChannels[2] = new QRadioButton(QStringLiteral("Stereo"), saveto);
    opChannels[2]->setChecked(true);
    lbloutputrate = new QLabel(QStringLiteral("Output rate"), saveto);
    cborate = new QComboBox(saveto);
    cborate->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cborate->setMinimumContentsLength(40);
    cmdMP3 = new QPushButton(QStringLiteral("Set"), saveto);
    cmbG723Bits = new QComboBox(saveto);
    cmbG723Bits->hide();

    auto* grid = new QGridLayout(saveto);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(outputfile, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdsaveto, cmdsaveto2, cmdopen, Image1, Image2})
        folderRow->addWidget(w);
    grid->addLayout(folderRow, 0, 0, 1, 4);
    grid->addWidget(lbloutputformat, 1, 0);
    grid->addWidget(cbooutput, 1, 1, 1, 3);
    grid->addWidget(lblfreq, 2, 0);
    grid->addWidget(cbohz, 2, 1);
    grid->addWidget(opChannels[1], 2, 2);
    grid->addWidget(opChannels[2], 2, 3);
    grid->addWidget(lbloutputrate, 3, 0);
    grid->addWidget(cborate, 3, 1, 1, 2);
    grid->addWidget(cmdMP3, 3, 3);
    // The bits list shares cell (3, 3) with the Set button; ApplyOutputSettings sets the
    // visibility of each from the rule.
    grid->addWidget(cmbG723Bits, 3, 3);
    return saveto;
}

QWidget* frmconverter::buildConvertRow() {
    auto* row = new QGroupBox;
    cmdConvert = new QPushButton(kConvert, row);
    cmdconvert1 = MakeOwnDrawnButton(kConvert, row);
    ProgressConvert = new cpvProgressBar(row);
    ProgressConvert->setBarPicture(ProgressBarPicture());
    ProgressConvert->setCaptionFormat(2);
    QFont font = ProgressConvert->font();
    font.setBold(true);
    font.setPointSize(12);
    ProgressConvert->setFont(font);
    ProgressConvert->setFontColor(Qt::white);
    ProgressConvert->setMinimumHeight(24);
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(cmdConvert);
    layout->addWidget(cmdconvert1);
    layout->addWidget(ProgressConvert, 1);
    return row;
}

void frmconverter::connectHandlers() {
    connect(cbooutput, &QComboBox::currentIndexChanged, this, &frmconverter::on_cbooutput_click);
    connect(cbohz, &QComboBox::currentIndexChanged, this, &frmconverter::on_cbohz_click);
    connect(opChannels[1], &QRadioButton::clicked, this, [this] { on_opChannels_click(1); });
    connect(opChannels[2], &QRadioButton::clicked, this, [this] { on_opChannels_click(2); });
    connect(cmbG723Bits, &QComboBox::currentIndexChanged, this, &frmconverter::on_cmbG723Bits_click);
    // Only Windows Media uses this list's choice, as profile index + 1. An index of -1 from a
    // cleared list is ignored.
    connect(cborate, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (chosenFormat() == OutputFormat::WindowsMedia && index >= 0)
            wmaProfile = index + 1;
    });
    connect(cmdMP3, &QPushButton::clicked, this, &frmconverter::on_cmdMP3_click);
    connect(outputfile, &QLineEdit::textChanged, this, &frmconverter::on_outputfile_change);
    connect(mnuadd, &QAction::triggered, this, &frmconverter::on_mnuadd_click);
    connect(mnuremove, &QAction::triggered, this, &frmconverter::on_mnuremove_click);
    connect(mnuclear, &QAction::triggered, this, &frmconverter::on_mnuclear_click);
    connect(mnudelete, &QAction::triggered, this, &frmconverter::on_mnudelete_click);
    connect(mnuexit, &QAction::triggered, this, &frmconverter::on_mnuexit_click);
    connect(cmdsaveto, &QPushButton::clicked, this, &frmconverter::on_cmdsaveto_click);
    connect(cmdsaveto2, &ButtonEx::Click, this, &frmconverter::on_cmdsaveto_click);
    connect(cmdopen, &QPushButton::clicked, this, &frmconverter::on_cmdopen_click);
    connect(Image2, &HoverImage::clicked, this, &frmconverter::on_cmdopen_click);
    connect(Image1, &HoverImage::entered, this, [this] {
        Image1->hide();
        Image2->show();
    });
    connect(cmdConvert, &QPushButton::clicked, this, &frmconverter::on_cmdConvert_click);
    connect(cmdconvert1, &ButtonEx::Click, this, &frmconverter::on_cmdConvert_click);
    connect(Timer1, &QTimer::timeout, this, &frmconverter::on_Timer1_timer);
    connect(FileR, &AudioFile::AudioFileError, this, &frmconverter::on_FileR_AudioFileError);
    connect(FileW, &AudioFile::AudioFileError, this, &frmconverter::on_FileW_AudioFileError);
}

// The panel starts on MP3 at 44,100 kHz, stereo; the output folder comes
// from the settings.
void frmconverter::loadWindow() {
    Frequency = 44100;
    CHANNELS = 2;
    flgConvert = false;
    // The index is set silently and the handler is called once by hand, so it runs exactly once.
    selectInCode(cbooutput, int(OutputFormat::Mp3));
    on_cbooutput_click();
    FileW->StartFlag = true;
    FileR->StartFlag = true;
    // An absent value gives an empty folder; setText then runs on_outputfile_change.
    outputfile->setText(
        SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("save2")).value_or(QString()));
}

// ---- The output panel ----

OutputFormat frmconverter::chosenFormat() const { return OutputFormat(std::max(cbooutput->currentIndex(), 0)); }

// This is a snapshot of the panel at the moment of the call; ConvertNext takes a fresh one for
// each file.
ConverterSettings frmconverter::panelSettings() const {
    ConverterSettings s;
    s.format = chosenFormat();
    s.Frequency = Frequency;
    s.CHANNELS = CHANNELS;
    s.G723Bits = G723Bits;
    s.G726Bits = G726Bits;
    s.ACMFileName = ACMFileName;
    s.wmaProfile = wmaProfile;
    return s;
}

void frmconverter::on_cbooutput_click() {
    const OutputFormat format = chosenFormat();
    const Rule& rule = ruleFor(format);
    // ACM gets its rate from a sample file, so channels and frequency are locked and the user is
    // asked for a sample. Returning here skips ApplyOutputSettings, which would return early for
    // ACM anyway.
    if (format == OutputFormat::Acm) {
        cmbG723Bits->hide();
        cborate->clear();
        cmdMP3->show();
        opChannels[1]->setEnabled(false);
        opChannels[2]->setEnabled(false);
        cbohz->setEnabled(false);
        cborate->setEnabled(true);
        pickAcmSample();
        return;
    }
    // Lists are rebuilt only when the rule names them, and then reset to their defaults before the
    // writer is updated.
    if (rule.frequencies != FrequencyList::Unchanged)
        refillFrequencies(rule.frequencies);
    if (rule.bits != BitsList::None)
        refillBits(rule.bits);
    ApplyOutputSettings();
}

void frmconverter::refillFrequencies(FrequencyList list) {
    {
        // Clearing and refilling under the blocker keeps on_cbohz_click from running for the
        // intermediate indexes.
        const QSignalBlocker quiet(cbohz);
        cbohz->clear();
        cbohz->addItems(frequencyTexts(list));
    }
    selectInCode(cbohz, defaultFrequencyPosition(list));
    // Frequency is taken from the list's default position, so the member always matches the
    // selection after a refill.
    Frequency = frequencyAt(list, cbohz->currentIndex());
}

void frmconverter::refillBits(BitsList list) {
    {
        const QSignalBlocker quiet(cmbG723Bits);
        cmbG723Bits->clear();
        cmbG723Bits->addItems(bitsTexts(list));
    }
    // Each position is stored one-based in whichever member the list belongs to; for example,
    // position 0 stores 1.
    selectInCode(cmbG723Bits, defaultBitsPosition(list));
    (list == BitsList::G723 ? G723Bits : G726Bits) = cmbG723Bits->currentIndex() + 1;
}

void frmconverter::on_cbohz_click() {
    // The list kind is inferred from its length: exactly four entries means the Four list,
    // anything else the Eight list.
    const FrequencyList shown = cbohz->count() == 4 ? FrequencyList::Four : FrequencyList::Eight;
    Frequency = frequencyAt(shown, cbohz->currentIndex());
    ApplyOutputSettings();
}

void frmconverter::on_opChannels_click(int index) {
    CHANNELS = index;
    ApplyOutputSettings();
}

void frmconverter::on_cmbG723Bits_click() {
    if (chosenFormat() == OutputFormat::G723)
        G723Bits = cmbG723Bits->currentIndex() + 1;
    else if (chosenFormat() == OutputFormat::G726)
        G726Bits = cmbG723Bits->currentIndex() + 1;
    ApplyOutputSettings();
}

void frmconverter::ApplyOutputSettings() {
    const OutputFormat format = chosenFormat();
    if (format == OutputFormat::Acm)
        return;
    const Rule& rule = ruleFor(format);
    cmbG723Bits->setVisible(rule.bits != BitsList::None);
    cmdMP3->setVisible(rule.setShown);
    cbohz->setEnabled(rule.frequencyEnabled);
    // Mono is enabled unless the rule disables both buttons, and Stereo only when both are
    // allowed; so MonoOnly leaves just Mono enabled.
    opChannels[1]->setEnabled(rule.channels != ChannelOptions::BothDisabled);
    opChannels[2]->setEnabled(rule.channels == ChannelOptions::BothEnabled);
    if (rule.channels == ChannelOptions::MonoOnly) {
        // Selecting Mono here counts as the user's choice.
        opChannels[1]->setChecked(true);
        CHANNELS = 1;
    }
    // A rule without a rateEnabled value leaves the rate list's enabled state as it was.
    if (rule.rateEnabled)
        cborate->setEnabled(*rule.rateEnabled);
    // The writer is always updated; only the display of its rate list depends on the rule.
    const RateListContent content = applyToWriter(*FileW, panelSettings());
    if (rule.rate != RateList::Untouched)
        showRateList(content);
}

void frmconverter::showRateList(const RateListContent& content) {
    // The list is refilled under the blocker, so the cborate handler does not run; the WMA profile
    // is set directly below instead.
    const QSignalBlocker quiet(cborate);
    cborate->clear();
    cborate->addItems(content.entries);
    cborate->setCurrentIndex(content.selected);
    if (chosenFormat() == OutputFormat::WindowsMedia)
        wmaProfile = content.selected + 1;
}

// The list is reduced to one selected entry: the writer's own description of its format.
void frmconverter::ShowWriterFormat() { showRateList({{FileW->FormatText()}, 0}); }

void frmconverter::on_cmdMP3_click() {
    // Only MP3, Ogg Vorbis and ACM have settings behind the Set button; for every other format it
    // does nothing.
    switch (chosenFormat()) {
    case OutputFormat::Mp3:
        if (showMp3Options)
            showMp3Options(*this);
        break;
    case OutputFormat::OggVorbis:
        if (showOggOptions)
            showOggOptions(*this);
        break;
    case OutputFormat::Acm:
        pickAcmSample();
        break;
    default:
        break;
    }
}

void frmconverter::pickAcmSample() {
    const QString path = PickSampleFile(kSampleTitle);
    // Cancelling the picker keeps the previous sample file and the writer's format.
    if (path.isEmpty())
        return;
    ACMFileName = path;
    FileW->UseAcmFormatOf(ACMFileName);
    ShowWriterFormat();
    messages.information(this, QStringLiteral("Output rate"), QStringLiteral("Output rate will be ") + FileW->FormatText());
}

QString frmconverter::PickSampleFile(const QString& title) {
    QFileDialog dialog(this, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(kSourceFilters);
    // Both a cancelled dialog and an empty selection give an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void frmconverter::on_outputfile_change() {
    // The folder is stored on every change of the text, including changes made in code.
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("Save2"), outputfile->text());
}

bool frmconverter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == saveto && event->type() == QEvent::Enter) {
        Image1->show();
        Image2->hide();
    }
    // The base filter's result is returned, so the event is still delivered normally.
    return QMainWindow::eventFilter(watched, event);
}

// ---- The file list ----

void frmconverter::on_mnuadd_click() {
    QFileDialog dialog(this, kAddTitle);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(kSourceFilters);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const QString& path : dialog.selectedFiles())
        addPath(path);
}

void frmconverter::addPath(const QString& path) {
    listbox->addItem(path);
    // The list is deduplicated after each path is added, so adding many files keeps it free of
    // repeats throughout.
    RemoveDuplicates();
}

void frmconverter::RemoveDuplicates() {
    // For each entry, later copies are removed scanning from the end, so the first occurrence
    // stays. For example, a, b, a, a becomes a, b: i = 0 removes index 3 and then index 2.
    for (int i = 0; i < listbox->count(); ++i)
        for (int j = listbox->count() - 1; j > i; --j)
            if (listbox->item(j)->text() == listbox->item(i)->text())
                delete listbox->takeItem(j);
}

void frmconverter::on_mnuremove_click() {
    QListWidgetItem* item = listbox->currentItem();
    // An item is removed only if it is current and also selected.
    if (item && item->isSelected())
        delete item;
}

void frmconverter::on_mnuclear_click() { listbox->clear(); }

void frmconverter::on_mnudelete_click() {
    mnuoption->setTitle(mnudelete->isChecked() ? kDeleteEnabled : kDeleteDisabled);
}

void frmconverter::on_mnuexit_click() { close(); }

// ---- Output folder ----

void frmconverter::on_cmdsaveto_click() {
    const QString folder = BrowseForFolder(this, kSaveToTitle, kNewDialogStyle, messages);
    // A cancelled browse keeps the old folder, but StoreOutputFolder still runs for it.
    if (!folder.isEmpty())
        outputfile->setText(folder);
    StoreOutputFolder();
}

void frmconverter::StoreOutputFolder() {
    CheckDir(outputfile->text() + QStringLiteral("/log.txt"));
    // The trailing '/' lets later code append file names straight to the folder, as
    // on_cmdConvert_click does with "log.txt".
    if (!outputfile->text().endsWith(QLatin1Char('/')))
        outputfile->setText(outputfile->text() + QLatin1Char('/'));
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("Save2"), outputfile->text());
}

// The file manager gets the folder as one argument; no shell is involved.
void frmconverter::on_cmdopen_click() { QDesktopServices::openUrl(QUrl::fromLocalFile(outputfile->text())); }

// ---- The run ----

void frmconverter::setConvertCaptions(const QString& caption) {
    cmdConvert->setText(caption);
    cmdconvert1->setCaption(caption);
}

void frmconverter::on_cmdConvert_click() {
    // A second click during a run arrives here re-entrantly, through processEvents in
    // progressStep.
    CheckDir(outputfile->text() + QStringLiteral("log.txt"));
    if (listbox->count() == 0) {
        messages.warning(this, kTitle, QStringLiteral("Please add audio file(s) to converter..."));
        return;
    }
    listbox->setCurrentRow(0);
    FileName = listbox->item(0)->text();
    // A run is in progress, so this click is a Cancel.
    if (flgConvert) {
        // Cancel: the block loop sees the flag, stops and gives up the
        // output; the timer then makes sure nothing of it stays.
        ProgressConvert->setValue(0);
        setConvertCaptions(kConvert);
        flgConvert = false;
        // The partial output path is kept so the timer can retry its removal every second until it
        // is gone.
        CancelledTarget = FileW->PartialPath();
        Timer1->start();
        return;
    }
    // After a cancel, flgConvert is already false but the first run's ConvertNext is still on the
    // stack; a new run is refused until it unwinds.
    if (runActive)
        return;  // the cancelled run is still winding down
    setConvertCaptions(kCancel);
    flgConvert = true;
    runActive = true;
    // The whole run happens inside this call; the captions and flags are restored once it returns.
    ConvertNext();
    runActive = false;
    flgConvert = false;
    setConvertCaptions(kConvert);
    // closeEvent sets this when the window is closed mid-run; the deletion is deferred until
    // control returns to the event loop.
    if (deleteAfterRun)
        deleteLater();
}

bool frmconverter::progressStep(int percent) {
    ProgressConvert->setValue(percent);
    // Pumping events here lets clicks and close requests arrive during a conversion. Returning
    // false tells the conversion to stop.
    QApplication::processEvents();
    return flgConvert;
}

void frmconverter::ConvertNext() {
    // A single FileConversion serves every file in this run.
    FileConversion conversion(*FileR, *FileW);
    // WAVE and Windows Media keep their format for the rest of the run once
    // a file was converted with them; the others read the panel anew.
    std::optional<OutputFormat> keptFormat;
    while (listbox->count() > 0) {
        listbox->setCurrentRow(0);
        FileName = listbox->item(0)->text();
        BaseName = takeBaseName(FileName);
        ConverterSettings settings = panelSettings();
        // For example, if a run starts on WAVE and the user picks MP3 mid-run, the remaining files
        // are still written as WAVE.
        if (keptFormat)
            settings.format = *keptFormat;
        else if (settings.format == OutputFormat::Wave || settings.format == OutputFormat::WindowsMedia)
            keptFormat = settings.format;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ConversionResult result = conversion.convertNext(settings, outputfile->text(), FileName,
                                                               mnudelete->isChecked(),
                                                               [this](int percent) { return progressStep(percent); });
        QApplication::restoreOverrideCursor();
        TargetFile = result.target;
        // On a stop or cancel the current file stays at the top of the list.
        if (result.outcome == ConversionOutcome::RunEnds || !flgConvert)
            return;
        // The list can be emptied from the menu while events are pumped during a conversion.
        if (listbox->count() == 0)
            return;
        // A finished file leaves the list, and "Done" is shown only when the last one goes.
        delete listbox->takeItem(0);
        if (listbox->count() == 0) {
            messages.information(this, kTitle, QStringLiteral("Done"));
            return;
        }
    }
}

void frmconverter::on_Timer1_timer() {
    // The timer stops once there is nothing to remove, the file is gone, or removal succeeds;
    // otherwise it tries again on the next tick.
    if (CancelledTarget.isEmpty() || !QFile::exists(CancelledTarget) || QFile::remove(CancelledTarget))
        Timer1->stop();
}

void frmconverter::on_FileR_AudioFileError(int code) {
    messages.critical(this, StartupRules::AppTitle, errorText(QStringLiteral("Error FileRead"), code));
}

void frmconverter::on_FileW_AudioFileError(int code) {
    messages.critical(this, StartupRules::AppTitle, errorText(QStringLiteral("Error FileWrite"), code));
}

void frmconverter::closeEvent(QCloseEvent* event) {
    flgConvert = false;  // a run going on stops after its current block
    // ConvertNext still uses this window's members, so deletion on close is switched off and
    // on_cmdConvert_click calls deleteLater after the run.
    if (runActive && testAttribute(Qt::WA_DeleteOnClose)) {
        // The run still uses the window: it goes when the run has unwound.
        setAttribute(Qt::WA_DeleteOnClose, false);
        deleteAfterRun = true;
    }
    if (mainWindow)
        mainWindow->showNormal();
    QMainWindow::closeEvent(event);
}
