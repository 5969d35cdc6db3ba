/*
 * Builds the extraction panel and runs a rip job from it. The save folder row and the progress
 * column each hold standard buttons next to picture or own-drawn twins, and a twin's click reaches
 * the same handler as its standard button. Extract stores the save folder, cleans the titles,
 * stops the drive poll, connects the engine's job signals and hands the ticked tracks to an
 * ExtractionPlan. From then on the engine's events lock the controls, move the bars, fill the
 * status bar and collect failed tracks, which are reported when the job ends. Cancel either hides
 * the panel or cancels the running job.
 */
#include "gui/encode/ExtractionPanel.h"

#include "core/disc/DiscTracks.h"
#include "core/encode/EncoderSet.h"
#include "core/encode/ExtractionPlan.h"
#include "core/encode/ExtractionRules.h"
#include "core/files/CheckDir.h"
#include "core/files/FolderOpener.h"
#include "core/settings/Registry.h"
#include "core/startup/StartupRules.h"
#include "gui/controls/ButtonEx.h"
#include "gui/controls/ControlPictures.h"
#include "gui/controls/HoverImage.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/controls/SkipOnFailure.h"
#include "gui/controls/cpvProgressBar.h"
#include "gui/controls/ErrorReport.h"
#include "gui/disc/TrackListAccess.h"
#include "gui/encode/OutputSettingsFrame.h"
#include "gui/files/BrowseForFolder.h"
#include "gui/main/StatusPanels.h"
#include "gui/skin/ControlSets.h"

#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

namespace {

// The number is padded to two digits: track 7 gives "Track #07" and track 12 gives "Track #12".
QString trackLabel(int track) { return QStringLiteral("Track #%1").arg(track, 2, 10, QLatin1Char('0')); }

// Both bars are made here so the track bar and the total bar share one look, with a bold white
// caption over the bar picture.
cpvProgressBar* makeProgressBar(QWidget* parent) {
    auto* bar = new cpvProgressBar(parent);
    bar->setBarPicture(ProgressBarPicture());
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

ExtractionPanel::ExtractionPanel(ZARivizoX& engine, EncoderSet& encoders, TrackListAccess& tracks,
                                 StatusPanels& status, MessageBoxes& messages, QWidget* parent)
    : QGroupBox(QString(77, QLatin1Char(' ')) + QStringLiteral("Status"), parent),
      engine_(engine),
      encoders_(encoders),
      tracks_(tracks),
      status_(status),
      messages_(messages) {
    // The frame gets the engine so that choosing a format attaches that format's encoder. The
    // filter lets eventFilter see the mouse entering the frame.
    OutputSettings = new OutputSettingsFrame(encoders_, &engine_, this);
    OutputSettings->installEventFilter(this);
    auto* settings = new QVBoxLayout;
    settings->addWidget(buildSaveFolderRow());
    settings->addWidget(OutputSettings);
    auto* layout = new QHBoxLayout(this);
    // The settings take three parts of the width and the progress column takes two.
    layout->addLayout(settings, 3);
    layout->addWidget(buildProgressColumn(), 2);
    setVisible(false);
}

QWidget* ExtractionPanel::buildSaveFolderRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    txtFilename = new QLineEdit(row);
    txtFilename->setReadOnly(true);
    cmdfilename = new QPushButton(QStringLiteral("Save to"), row);
    cmdfilename->setToolTip(QStringLiteral("Save directory"));
    openf2 = new QPushButton(QStringLiteral("..."), row);
    openf2->setToolTip(QStringLiteral("Open save directory"));
    using Look = HoverImage::Look;
    // Each button has a resting picture and a hot picture. Only the hot ones are connected to
    // clicks; the resting ones swap to hot when the mouse enters them.
    cmdfilename21 = new HoverImage(QStyle::SP_DialogSaveButton, Look::Resting, QStringLiteral("Save to"), row);
    cmdfilename1 = new HoverImage(QStyle::SP_DialogSaveButton, Look::Hot, QString(), row);
    openf1 = new HoverImage(QStyle::SP_DirOpenIcon, Look::Resting, QString(), row);
    openf21 = new HoverImage(QStyle::SP_DirOpenIcon, Look::Hot, QStringLiteral("Open save folder"), row);
    layout->addWidget(txtFilename, 1);
    // All six controls go into the row; which of them are visible is decided elsewhere.
    for (QWidget* control : std::initializer_list<QWidget*>{cmdfilename, cmdfilename21, cmdfilename1, openf2, openf1,
                                                            openf21})
        layout->addWidget(control);
    connect(cmdfilename, &QPushButton::clicked, this, &ExtractionPanel::on_cmdfilename_clicked);
    connect(openf2, &QPushButton::clicked, this, &ExtractionPanel::on_openf2_clicked);
    connect(cmdfilename1, &HoverImage::clicked, this, &ExtractionPanel::on_cmdfilename_clicked);
    connect(openf21, &HoverImage::clicked, this, &ExtractionPanel::on_openf2_clicked);
    folderOpener_ = new FolderOpener(this);
    connect(folderOpener_, &FolderOpener::failed, this,
            [this](const QString& message) { messages_.warning(this, StartupRules::AppTitle, message); });
    // The swap back to the resting pictures happens in showRestingImages, when the mouse enters
    // the Output Settings frame.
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

QWidget* ExtractionPanel::buildProgressColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QGridLayout(column);
    prgtrack = makeProgressBar(column);
    prgtotal = makeProgressBar(column);
    cmdgo = new QPushButton(QStringLiteral("Extract"), column);
    cmdcancel = new QPushButton(QStringLiteral("Cancel"), column);
    // The own-drawn twins are placed in the same grid cells as the standard buttons added below,
    // so the two looks share one place.
    cmdgo1 = MakeOwnDrawnButton(cmdgo->text(), column);
    cmdcancel1 = MakeOwnDrawnButton(cmdcancel->text(), column);
    layout->addWidget(cmdgo1, 2, 1);
    layout->addWidget(cmdcancel1, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("Current"), column), 0, 0);
    layout->addWidget(prgtrack, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Total"), column), 1, 0);
    layout->addWidget(prgtotal, 1, 1, 1, 2);
    layout->addWidget(cmdgo, 2, 1);
    layout->addWidget(cmdcancel, 2, 2);
    // The empty stretching row keeps the bars and buttons at the top of the column.
    layout->setRowStretch(3, 1);
    connect(cmdgo, &QPushButton::clicked, this, &ExtractionPanel::on_cmdgo_clicked);
    connect(cmdgo1, &ButtonEx::Click, this, &ExtractionPanel::on_cmdgo_clicked);
    connect(cmdcancel, &QPushButton::clicked, this, &ExtractionPanel::on_cmdcancel_clicked);
    connect(cmdcancel1, &ButtonEx::Click, this, &ExtractionPanel::on_cmdcancel_clicked);
    return column;
}

void ExtractionPanel::AddControlSets(ControlSets& sets) const {
    for (QWidget* control : std::initializer_list<QWidget*>{cmdgo, cmdcancel, cmdfilename, openf2})
        sets.AddSkinnable(control);
    for (QWidget* control : std::initializer_list<QWidget*>{cmdgo1, cmdcancel1, cmdfilename21, openf1})
        sets.AddOwnDrawn(control);
    sets.AddHotImage(cmdfilename1);
    sets.AddHotImage(openf21);
}

// The event is only observed here; it is always passed on to the base filter.
bool ExtractionPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == OutputSettings && event->type() == QEvent::Enter)
        showRestingImages();
    return QGroupBox::eventFilter(watched, event);
}

// The mouse over the "Output Settings" frame puts both pictures back to rest.
void ExtractionPanel::showRestingImages() {
    // While cmdfilename is visible the standard look is active and the pictures are not in use, so
    // nothing is swapped.
    if (!cmdfilename->isHidden())
        return;  // the standard buttons are the ones shown
    cmdfilename21->show();
    openf1->show();
    cmdfilename1->hide();
    openf21->hide();
}

// ---- Save folder ----

void ExtractionPanel::SelectFirstFormat() { OutputSettings->SelectEncoderKind(Mp3Kind); }

void ExtractionPanel::FillQualityLists() { OutputSettings->FillQualityLists(); }

// No stored folder shows the music folder, where an empty box rips to.
void ExtractionPanel::RestoreSaveFolder() {
    txtFilename->setText(SaveFolderWithSeparator(
        SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("Save")).value_or(QString())));
}

void ExtractionPanel::StoreSaveFolder() {
    // Each step is guarded on its own, so a failure in one does not stop the others. The separator
    // is added first so that "log.txt" lands inside the folder: "C:/Music" becomes "C:/Music/",
    // and CheckDir then gets "C:/Music/log.txt".
    skipOnFailure([this] { txtFilename->setText(SaveFolderWithSeparator(txtFilename->text())); });
    skipOnFailure([this] { CheckDir(txtFilename->text() + QStringLiteral("log.txt")); });
    skipOnFailure([this] {
        SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, QStringLiteral("Save"), txtFilename->text());
    });
}

void ExtractionPanel::on_cmdfilename_clicked() {
    // A cancelled browse gives an empty string, which leaves the box unchanged; the folder is
    // stored again either way.
    const QString folder =
        BrowseForFolder(this, QStringLiteral("Select a folder to store your songs"), 64, messages_);
    if (!folder.isEmpty())
        txtFilename->setText(folder);
    StoreSaveFolder();
}

// The file manager gets the folder as one argument; no shell is involved.
void ExtractionPanel::on_openf2_clicked() { folderOpener_->open(txtFilename->text()); }

// ---- Extract ----

void ExtractionPanel::SanitizeTitles() {
    // Tracks are numbered from 1 to count(). With an empty list the loop does not run and nothing
    // is selected.
    DiscTracks& tracks = tracks_.Tracks();
    for (int track = 1; track <= tracks.count(); ++track) {
        tracks_.SelectTrack(track);
        tracks.setTitle(track, SanitizeTitle(tracks.track(track).title));
    }
}

void ExtractionPanel::ShowExtract(ZARivizoX* objRipper, int EncType) {
    // The guard keeps connections from piling up: on_cmdgo_clicked calls this on every Extract,
    // and reconnecting the same engine each time would make every job event run its handler once
    // per click.
    if (m_objRipper != objRipper) {
        if (m_objRipper)
            disconnect(m_objRipper, nullptr, this, nullptr);
        m_objRipper = objRipper;
        connect(m_objRipper, &ZARivizoX::ExtractionStarted, this, &ExtractionPanel::on_m_objRipper_ExtractionStarted);
        connect(m_objRipper, &ZARivizoX::TrackStarted, this, &ExtractionPanel::on_m_objRipper_TrackStarted);
        connect(m_objRipper, &ZARivizoX::ExtractionStatus, this, &ExtractionPanel::on_m_objRipper_ExtractionStatus);
        connect(m_objRipper, &ZARivizoX::TrackFinished, this, &ExtractionPanel::on_m_objRipper_TrackFinished);
        connect(m_objRipper, &ZARivizoX::ExtractionFinished, this,
                &ExtractionPanel::on_m_objRipper_ExtractionFinished);
        connect(m_objRipper, &ZARivizoX::TrackFailed, this, &ExtractionPanel::on_m_objRipper_TrackFailed);
    }
    // The global function of the same name maps the format to its extension; the member keeps the
    // result.
    OutputExtension = ::OutputExtension(static_cast<EncoderKind>(EncType));
    prgtotal->setValue(0);
    prgtrack->setValue(0);
    cmdfilename->setEnabled(true);
}

void ExtractionPanel::on_cmdgo_clicked() {
    // A std::exception from any step ends the click with an error message instead of leaving the
    // event loop.
    try {
        StoreSaveFolder();
        SanitizeTitles();
        // The poll is started again in queueTickedTracks only when nothing gets queued.
        tracks_.StopDrivePoll();
        ShowExtract(&engine_, OutputSettings->SelectedEncoderKind());
        queueTickedTracks();
    } catch (const std::exception& error) {
        messages_.critical(this, StartupRules::AppTitle, ErrorReportText(error));
    }
}

// The plan hands the settings to the encoder, then queues every ticked track
// (a title may gain blanks by the existing-file rule); each refused track is
// reported and the others still go. Settings no file can be written with
// are refused before anything is queued.
void ExtractionPanel::queueTickedTracks() {
    ExtractionPlan plan(encoders_, OutputSettings->SelectedOutputSettings(), txtFilename->text());
    // A refusal comes before anything is handed to the encoder, and the drive poll that
    // on_cmdgo_clicked stopped is started again.
    if (const QString refusal = plan.SettingsRefusal(); !refusal.isEmpty()) {
        messages_.warning(this, StartupRules::AppTitle, refusal);
        tracks_.StartDrivePoll();
        return;
    }
    plan.TransferEncoderSettings(*m_objRipper);
    // The total bar counts every ticked track, data tracks and refused tracks included.
    const int ticked = int(tracks_.Tracks().tickedTracks().size());
    if (ticked == 0) {
        messages_.information(this, StartupRules::AppTitle, QStringLiteral("Please select track(s) to extract."));
        tracks_.StartDrivePoll();
        return;
    }
    prgtotal->setValue(0);
    prgtotal->setMax(ticked);
    using Outcome = ExtractionPlan::QueuedTrack::Outcome;
    // The callback runs once per ticked track. It resets the track bar to 0..100 and reports a
    // data track or a refused track without stopping the others.
    plan.QueueTickedTracks(*m_objRipper, tracks_.Tracks(), [this](const ExtractionPlan::QueuedTrack& queued) {
        CurrentTrack = queued.track;
        prgtrack->setValue(0);
        prgtrack->setMax(100);
        if (queued.outcome == Outcome::DataTrack)
            messages_.critical(this, StartupRules::AppTitle,
                               trackLabel(queued.track) + QStringLiteral(" is a data track and cannot be extracted!"));
        else if (queued.outcome == Outcome::Refused)
            messages_.critical(this, StartupRules::AppTitle,
                               trackLabel(queued.track) + QStringLiteral(" could not be added for extraction!"));
    });
    // This job's failures start from an empty list; reportFailedTracks fills them in from
    // TrackFailed events.
    failedTracks_.clear();
    if (!m_objRipper->StartExtraction())
        messages_.information(this, StartupRules::AppTitle, QStringLiteral("Extraction could not be started."));
}

// ---- Job events ----

void ExtractionPanel::setJobControlsEnabled(bool enabled) {
    // Cancel is left out of the list, so it stays usable while a job runs. The signal carries the
    // inverse, which is true while the controls are locked.
    for (QWidget* control : std::initializer_list<QWidget*>{OutputSettings, cmdgo, cmdgo1, cmdfilename, cmdfilename1})
        control->setEnabled(enabled);
    emit jobRunningChanged(!enabled);
}

void ExtractionPanel::on_m_objRipper_ExtractionStarted() {
    setJobControlsEnabled(false);
    status_.SetStatusPanelText(1, QString());
    // The start time is the base of the elapsed seconds shown in every status event.
    JobStartTime = QDateTime::currentDateTime();
    IsRipping = true;
    window()->setCursor(Qt::WaitCursor);
}

// The start and end positions frame the track for the progress text and the percentage; the tag
// becomes the shown track number.
void ExtractionPanel::on_m_objRipper_TrackStarted(const QString&, long start, long end, int tag) {
    TrackFirstPosition = start;
    TrackEndPosition = end;
    CurrentTrack = tag;
}

void ExtractionPanel::on_m_objRipper_ExtractionStatus(ExtractionStatusCode code, long position) {
    const int elapsed = ElapsedSecondsShown(JobStartTime.secsTo(QDateTime::currentDateTime()));
    status_.SetStatusPanelText(2, QStringLiteral("Elapsed: %1").arg(elapsed));
    status_.SetStatusPanelText(3, StatusPanels::RippingStatus);
    if (code == ExtractionStatusCode::Progress) {
        // Positions are shown relative to the track start. For start 1000, end 5000 and position
        // 3000, the engine formats 2000 as done out of 4000.
        status_.SetStatusPanelText(
            4, TrackProgressText(CurrentTrack, m_objRipper->FormatPosition(position - TrackFirstPosition),
                                 m_objRipper->FormatPosition(TrackEndPosition - TrackFirstPosition)));
        // When TrackPercent gives no value, the track bar keeps its last value.
        if (const auto percent = TrackPercent(position, TrackFirstPosition, TrackEndPosition))
            skipOnFailure([&] { prgtrack->setValue(*percent); });
    } else if (code == ExtractionStatusCode::Cancelled) {
        // While the window closes, closing_ holds back the message.
        if (!closing_)
            messages_.information(this, StartupRules::AppTitle, QStringLiteral("Ripping cancelled!"));
        prgtrack->setValue(0);
        prgtotal->setValue(0);
        // The interrupted track was written under a temporary name, which
        // its encoder has removed: no file under a final name is touched.
        window()->unsetCursor();
    }
}

void ExtractionPanel::on_m_objRipper_TrackFinished() {
    // Each finished track moves the total bar by one.
    skipOnFailure([this] { prgtotal->setValue(prgtotal->Value() + 1); });
}

// This is the one place shown that unlocks the controls and clears the wait cursor after a job;
// the failures are reported last.
void ExtractionPanel::on_m_objRipper_ExtractionFinished() {
    status_.SetStatusPanelText(3, QStringLiteral("DONE!"));
    IsRipping = false;
    setJobControlsEnabled(true);
    window()->unsetCursor();
    reportFailedTracks();
}

// The job goes on past a track that could not be written; the failures are
// told when it ends, one message per cause.
void ExtractionPanel::on_m_objRipper_TrackFailed(int tag, const QString&, const QString& reason) {
    failedTracks_.append({tag, reason});
}

void ExtractionPanel::reportFailedTracks() {
    // The list is emptied before the closing_ check, so even a job ended by closing leaves no
    // failures behind for the next one.
    const QList<FailedTrack> failed = std::exchange(failedTracks_, {});
    if (closing_)
        return;
    // FailedTracksMessages groups the failures into their messages.
    for (const QString& message : FailedTracksMessages(failed))
        messages_.critical(this, StartupRules::AppTitle, message);
}

void ExtractionPanel::on_cmdcancel_clicked() {
    // Outside a job, Cancel asks the window to hide the panel; during a job, it only asks the
    // engine to cancel.
    if (!IsRipping)
        emit hideRequested();
    else
        m_objRipper->CancelExtraction();
}

// With no job or no engine there is nothing to wait for.
void ExtractionPanel::StopRunningJob() {
    if (!IsRipping || !m_objRipper)
        return;
    closing_ = true;
    QEventLoop waitForEnd;
    // The connection is made before the cancel, so a finish signal sent during CancelExtraction is
    // not missed.
    connect(m_objRipper, &ZARivizoX::ExtractionFinished, &waitForEnd, &QEventLoop::quit);
    m_objRipper->CancelExtraction();
    // ExtractionFinished may already have run inside CancelExtraction and cleared IsRipping;
    // without this check exec would wait for a finish that has already happened.
    if (IsRipping)
        waitForEnd.exec();
}

void ExtractionPanel::ReleaseEncoders() {
    engine_.AttachEncoder(nullptr);
    engine_.setEncodeEnabled(false);
    // With m_objRipper null, StopRunningJob returns at once, and the next ShowExtract treats the
    // engine as new.
    m_objRipper = nullptr;
}
