// The main window's extraction panel: the Extract command, the engine's job
// events, Cancel, the save folder, the panel's show/hide toggle and the
// jitter-correction menu.
#include "gui/controls/MessageBoxes.h"
#include "core/settings/Registry.h"
#include "gui/controls/SkipOnFailure.h"
#include "core/startup/StartupRules.h"
#include "gui/main/frmMain.h"
#include "core/disc/ZARivizoX.h"
#include "core/encode/EncoderObject.h"
#include "core/encode/ExtractionRules.h"
#include "core/encode/OutputNaming.h"
#include "gui/encode/OutputSettingsFrame.h"
#include "core/files/CheckDir.h"
#include "gui/files/BrowseForFolder.h"
#include "gui/controls/HoverImage.h"
#include "gui/controls/cpvProgressBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kShowExtractor = QStringLiteral("&Show Extractor");
const QString kHideExtractor = QStringLiteral("&Hide Extractor");
constexpr int kCancelled = 14;
constexpr int kProgress = 7;

QString trackLabel(int track) { return QStringLiteral("Track #%1").arg(track, 2, 10, QLatin1Char('0')); }

// The filled part of the progress bars.
QPixmap barPicture() {
    QPixmap picture(600, 40);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, picture.height());
    gradient.setColorAt(0, QColor(0x5a, 0x8c, 0xd8));
    gradient.setColorAt(1, QColor(0x1c, 0x3f, 0x8a));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

// The resting look of a picture button: its hot picture, greyed.
QPixmap restingPicture(const QPixmap& hot) {
    QImage image = hot.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int grey = qGray(c.rgb());
            image.setPixelColor(x, y, QColor(grey, grey, grey, c.alpha()));
        }
    return QPixmap::fromImage(image);
}

cpvProgressBar* makeProgressBar(QWidget* parent) {
    auto* bar = new cpvProgressBar(parent);
    bar->setBarPicture(barPicture());
    bar->setCaptionFormat(2);
    QFont font = bar->font();
    font.setBold(true);
    bar->setFont(font);
    bar->setFontColor(Qt::white);
    bar->setMinimumHeight(18);
    return bar;
}

}  // namespace

// ---- The panel ----

void frmMain::buildExtractionPanel(QWidget* parent) {
    auto* panel = new QGroupBox(QString(77, QLatin1Char(' ')) + QStringLiteral("Status"), parent);
    Frame4 = panel;
    OutputSettings = new OutputSettingsFrame(&engine_, panel);
    OutputSettings->installEventFilter(this);
    auto* settings = new QVBoxLayout;
    settings->addWidget(buildSaveFolderRow());
    settings->addWidget(OutputSettings);
    auto* layout = new QHBoxLayout(panel);
    layout->addLayout(settings, 3);
    layout->addWidget(buildProgressColumn(), 2);
    panel->setVisible(false);
}

QWidget* frmMain::buildSaveFolderRow() {
    auto* row = new QWidget(Frame4);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    txtFilename = new QLineEdit(row);
    txtFilename->setReadOnly(true);
    cmdfilename = new QPushButton(QStringLiteral("Save to"), row);
    cmdfilename->setToolTip(QStringLiteral("Save directory"));
    openf2 = new QPushButton(QStringLiteral("..."), row);
    openf2->setToolTip(QStringLiteral("Open save directory"));
    const QPixmap saveHot = style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(20, 20);
    const QPixmap openHot = style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(20, 20);
    cmdfilename21 = new HoverImage(restingPicture(saveHot), QStringLiteral("Save to"), row);
    cmdfilename1 = new HoverImage(saveHot, QString(), row);
    openf1 = new HoverImage(restingPicture(openHot), QString(), row);
    openf21 = new HoverImage(openHot, QStringLiteral("Open save folder"), row);
    layout->addWidget(txtFilename, 1);
    for (QWidget* control : {static_cast<QWidget*>(cmdfilename), static_cast<QWidget*>(cmdfilename21),
                             static_cast<QWidget*>(cmdfilename1), static_cast<QWidget*>(openf2),
                             static_cast<QWidget*>(openf1), static_cast<QWidget*>(openf21)})
        layout->addWidget(control);
    connect(cmdfilename, &QPushButton::clicked, this, &frmMain::on_cmdfilename_click);
    connect(openf2, &QPushButton::clicked, this, &frmMain::on_openf2_click);
    connect(cmdfilename1, &HoverImage::clicked, this, &frmMain::on_cmdfilename_click);
    connect(openf21, &HoverImage::clicked, this, &frmMain::on_openf2_click);
    connect(cmdfilename21, &HoverImage::entered, this, [this] {
        cmdfilename21->hide();
        cmdfilename1->show();
    });
    connect(openf1, &HoverImage::entered, this, [this] {
        openf1->hide();
        openf21->show();
    });
    return row;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == OutputSettings && event->type() == QEvent::Enter)
        showRestingImages();
    return QMainWindow::eventFilter(watched, event);
}

// The mouse over the "Output Settings" frame puts both pictures back to rest.
void frmMain::showRestingImages() {
    if (!cmdfilename->isHidden())
        return;  // the standard buttons are the ones shown
    cmdfilename21->show();
    openf1->show();
    cmdfilename1->hide();
    openf21->hide();
}

QWidget* frmMain::buildProgressColumn() {
    auto* column = new QWidget(Frame4);
    auto* layout = new QGridLayout(column);
    prgtrack = makeProgressBar(column);
    prgtotal = makeProgressBar(column);
    cmdgo = new QPushButton(QStringLiteral("Extract"), column);
    cmdcancel = new QPushButton(QStringLiteral("Cancel"), column);
    cmdgo1 = new QToolButton(column);
    cmdgo1->setText(cmdgo->text());
    cmdgo1->setAutoRaise(true);
    cmdcancel1 = new QToolButton(column);
    cmdcancel1->setText(cmdcancel->text());
    cmdcancel1->setAutoRaise(true);
    layout->addWidget(cmdgo1, 2, 1);
    layout->addWidget(cmdcancel1, 2, 2);
    connect(cmdgo1, &QToolButton::clicked, this, &frmMain::on_cmdgo_click);
    connect(cmdcancel1, &QToolButton::clicked, this, &frmMain::on_cmdcancel_click);
    layout->addWidget(new QLabel(QStringLiteral("Current"), column), 0, 0);
    layout->addWidget(prgtrack, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Total"), column), 1, 0);
    layout->addWidget(prgtotal, 1, 1, 1, 2);
    layout->addWidget(cmdgo, 2, 1);
    layout->addWidget(cmdcancel, 2, 2);
    layout->setRowStretch(3, 1);
    connect(cmdgo, &QPushButton::clicked, this, &frmMain::on_cmdgo_click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmMain::on_cmdcancel_click);
    return column;
}

// The two panels take turns in one place; the window grows or shrinks by
// the difference of their heights.
void frmMain::setExtractorShown(bool shown) {
    if ((mnuShowExtractor->text() == kHideExtractor) == shown)
        return;
    const int difference = Frame4->sizeHint().height() - Frame1->height();
    const int height = this->height() + (shown ? difference : -difference);
    Frame1->setVisible(!shown);
    Frame4->setVisible(shown);
    mnuShowExtractor->setText(shown ? kHideExtractor : kShowExtractor);
    setFixedHeight(height);
}

void frmMain::on_mnuShowExtractor_triggered() { setExtractorShown(mnuShowExtractor->text() == kShowExtractor); }

// ---- Save folder ----

// Makes the folder, ends it in "/", and stores it as "Save".
void frmMain::StoreSaveFolder() {
    skipOnFailure([this] { CheckDir(txtFilename->text() + QStringLiteral("/log.txt")); });
    skipOnFailure([this] { txtFilename->setText(SaveFolderWithSeparator(txtFilename->text())); });
    skipOnFailure([this] {
        SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("Save"), txtFilename->text());
    });
}

void frmMain::on_cmdfilename_click() {
    const QString folder = BrowseForFolder(this, QStringLiteral("Select a folder to store your songs"), 64, messages_);
    if (!folder.isEmpty())
        txtFilename->setText(folder);
    StoreSaveFolder();
}

// The file manager gets the folder as one argument; no shell is involved.
void frmMain::on_openf2_click() { QDesktopServices::openUrl(QUrl::fromLocalFile(txtFilename->text())); }

// ---- Extract ----

void frmMain::SanitizeTitles() {
    for (int row = 0; row < lvwTracks->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lvwTracks->topLevelItem(row);
        lvwTracks->setCurrentItem(item);
        item->setText(TitleColumn, SanitizeTitle(item->text(TitleColumn)));
    }
}

void frmMain::ShowExtract(ZARivizoX* objRipper, int EncType) {
    if (m_objRipper != objRipper) {
        if (m_objRipper)
            disconnect(m_objRipper, nullptr, this, nullptr);
        m_objRipper = objRipper;
        connect(m_objRipper, &ZARivizoX::ExtractionStarted, this, &frmMain::m_objRipper_ExtractionStarted);
        connect(m_objRipper, &ZARivizoX::TrackStarted, this, &frmMain::m_objRipper_TrackStarted);
        connect(m_objRipper, &ZARivizoX::ExtractionStatus, this, &frmMain::m_objRipper_ExtractionStatus);
        connect(m_objRipper, &ZARivizoX::TrackFinished, this, &frmMain::m_objRipper_TrackFinished);
        connect(m_objRipper, &ZARivizoX::ExtractionFinished, this, &frmMain::m_objRipper_ExtractionFinished);
        connect(m_objRipper, &ZARivizoX::TrackFailed, this, &frmMain::m_objRipper_TrackFailed);
    }
    OutputExtension = ::OutputExtension(static_cast<EncoderKind>(EncType));
    prgtotal->setValue(0);
    prgtrack->setValue(0);
    cmdfilename->setEnabled(true);
}

void frmMain::on_cmdgo_click() {
    try {
        StoreSaveFolder();
        SanitizeTitles();
        Timer1->stop();
        ShowExtract(&engine_, OutputSettings->SelectedEncoderKind());
        OutputSettings->TransferEncoderSettings();
        queueCheckedTracks();
    } catch (const std::exception& error) {
        messages_.critical(this, StartupRules::AppTitle, QStringLiteral("Error 0 ") + QString::fromLocal8Bit(error.what()));
    }
}

void frmMain::queueCheckedTracks() {
    int checked = 0;
    for (int row = 0; row < lvwTracks->topLevelItemCount(); ++row)
        checked += lvwTracks->topLevelItem(row)->checkState(TitleColumn) == Qt::Checked;
    if (checked == 0) {
        messages_.information(this, StartupRules::AppTitle, QStringLiteral("Please select track(s) to extract."));
        Timer1->start();
        return;
    }
    prgtotal->setValue(0);
    prgtotal->setMax(checked);
    m_objRipper->ClearQueue();
    queuedPaths_.clear();
    ReservedNames reserved;
    for (int track = 1; track <= lvwTracks->topLevelItemCount(); ++track) {
        CurrentTrack = track;
        if (trackRow(track)->checkState(TitleColumn) == Qt::Checked)
            queueTrack(track, reserved);
    }
    if (!m_objRipper->StartExtraction())
        messages_.information(this, StartupRules::AppTitle, QStringLiteral("Extraction could not be started."));
}

// The existing-file rule, carried on until the name is free of every file in
// the folder and of the job's earlier tracks, then the track is queued.
void frmMain::queueTrack(int track, ReservedNames& reserved) {
    QTreeWidgetItem* row = trackRow(track);
    const auto chosen = ChooseOutputFile(txtFilename->text(), row->text(TitleColumn), OutputExtension, reserved);
    if (chosen)
        row->setText(TitleColumn, chosen->title);
    prgtrack->setValue(0);
    prgtrack->setMax(100);
    if (!m_objRipper->IsAudioTrack(track)) {
        messages_.critical(this, StartupRules::AppTitle,
                           trackLabel(track) + QStringLiteral(" is a data track and cannot be extracted!"));
        return;
    }
    if (!chosen || !m_objRipper->QueueTrack(track, chosen->path, track, JobTrackTags(chosen->title, track))) {
        messages_.critical(this, StartupRules::AppTitle, trackLabel(track) + QStringLiteral(" could not be added for extraction!"));
        return;
    }
    queuedPaths_.insert(track, chosen->path);
}

TrackTags frmMain::JobTrackTags(const QString& title, int track) const {
    TrackTags tags;
    tags.title = title;
    tags.trackNumber = track;
    tags.trackTotal = lvwTracks->topLevelItemCount();
    return tags;
}

// ---- Job events ----

void frmMain::setJobControlsEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(OutputSettings), static_cast<QWidget*>(cboDevices), static_cast<QWidget*>(cboSpeeds),
          static_cast<QWidget*>(cmdgo), static_cast<QWidget*>(cmdgo1), static_cast<QWidget*>(cmdfilename),
          static_cast<QWidget*>(cmdfilename1)})
        control->setEnabled(enabled);
    for (QMenu* menu : {mnuEdit, mnuSkin, mnuHelp, mnuFile, mnuWhileRipping})
        menu->menuAction()->setEnabled(enabled);
    for (QAction* command : {mnuShowExtractor, mnuCDDB, mnuConverter, mnuTagEditor})
        command->setEnabled(enabled);
}

void frmMain::m_objRipper_ExtractionStarted() {
    setJobControlsEnabled(false);
    SetStatusPanelText(1, QString());
    JobStartTime = QDateTime::currentDateTime();
    IsRipping = true;
    setCursor(Qt::WaitCursor);
}

void frmMain::m_objRipper_TrackStarted(const QString&, long start, long end, int tag) {
    TrackFirstPosition = start;
    TrackEndPosition = end;
    CurrentTrack = tag;
}

void frmMain::m_objRipper_ExtractionStatus(int code, long position) {
    const int elapsed = ElapsedSecondsShown(JobStartTime.secsTo(QDateTime::currentDateTime()));
    SetStatusPanelText(2, QStringLiteral("Elapsed: %1").arg(elapsed));
    SetStatusPanelText(3, RippingStatus);
    if (code == kProgress) {
        SetStatusPanelText(4, TrackProgressText(CurrentTrack, m_objRipper->FormatPosition(position - TrackFirstPosition),
                                                m_objRipper->FormatPosition(TrackEndPosition - TrackFirstPosition)));
        if (const auto percent = TrackPercent(position, TrackFirstPosition, TrackEndPosition))
            skipOnFailure([&] { prgtrack->setValue(*percent); });
    } else if (code == kCancelled) {
        messages_.information(this, StartupRules::AppTitle, QStringLiteral("Ripping cancelled!"));
        prgtrack->setValue(0);
        prgtotal->setValue(0);
        // The interrupted track's own file, as it was queued: never another
        // file that happens to carry its title now.
        if (queuedPaths_.contains(CurrentTrack))
            QFile::remove(queuedPaths_.value(CurrentTrack));
        unsetCursor();
    }
}

void frmMain::m_objRipper_TrackFinished() {
    skipOnFailure([this] { prgtotal->setValue(prgtotal->Value() + 1); });
}

void frmMain::m_objRipper_ExtractionFinished() {
    SetStatusPanelText(3, QStringLiteral("DONE!"));
    IsRipping = false;
    setJobControlsEnabled(true);
    unsetCursor();
}

// A file that could not be written is reported once; the job goes on.
void frmMain::m_objRipper_TrackFailed(int tag, const QString& path, const QString& reason) {
    messages_.critical(this, StartupRules::AppTitle,
                       trackLabel(tag) + QStringLiteral(" could not be written to \"%1\": %2").arg(path, reason));
}

void frmMain::on_cmdcancel_click() {
    if (!IsRipping)
        on_mnuShowExtractor_triggered();
    else
        m_objRipper->CancelExtraction();
}

// Closing the window during a job: the engine stops and lets go of the
// encoders and files before the window that owns the encoders goes.
void frmMain::stopRunningJob() {
    if (!IsRipping || !m_objRipper)
        return;
    QEventLoop waitForEnd;
    connect(m_objRipper, &ZARivizoX::ExtractionFinished, &waitForEnd, &QEventLoop::quit);
    m_objRipper->CancelExtraction();
    if (IsRipping)
        waitForEnd.exec();
}

// ---- While Ripping ----

void frmMain::on_mnuJitterNever_triggered() { engine_.setJitterMode(0); }
void frmMain::on_mnuJitterOnError_triggered() { engine_.setJitterMode(1); }
void frmMain::on_mnuJitterAlways_triggered() { engine_.setJitterMode(2); }
