/*
 * Shows the chosen drive's disc as a track list, with a drive list and a speed list above it. The
 * disc's tracks live in tracks_, and the tree's rows are only a view of them: a reset rebuilds
 * every row, a title or tick change updates one row, and a title edited or a box ticked in the
 * tree is written back to tracks_. Choosing a drive writes the old disc's title cache, reads the
 * new disc, then reads its cache. A 300 ms timer polls the drive and the play position into the
 * status panels, and rereads the disc when one reappears.
 */
#include "gui/disc/TrackListPanel.h"

#include "core/disc/DriveNames.h"
#include "core/disc/SpeedList.h"
#include "core/disc/TitleCache.h"
#include "core/disc/TrackTitles.h"
#include "core/disc/ZARivizoX.h"
#include "gui/controls/SkipOnFailure.h"
#include "gui/main/StatusPanels.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>

namespace {

// The title column comes first and carries each row's check box.
const QStringList kTrackColumns = {QStringLiteral("Track Title - press F4 to rename"), QStringLiteral("#"),
                                   QStringLiteral("Start"), QStringLiteral("Length"), QStringLiteral("Type")};
// Design widths of the columns, in twips, at 15 twips a pixel.
constexpr int kColumnTwips[] = {3400, 825, 1250, 1250, 1250};
// Twips become pixels by integer division: 3400 / 15 gives 226, 825 / 15 gives 55 and 1250 / 15
// gives 83.
constexpr int kTwipsPerPixel = 15;
constexpr int kTrackListHeight = 240;
constexpr int kPollMilliseconds = 300;

// An id that is empty or equals this one excluded value never has its titles written to the cache
// on a drive change.
bool usableDiscId(const QString& id) { return !id.isEmpty() && id != QStringLiteral("2000001"); }

}  // namespace

// The drive list stays empty until FillDriveList. The poll starts here, once the handlers are
// connected.
TrackListPanel::TrackListPanel(ZARivizoX& engine, StatusPanels& status, QWidget* parent)
    : QWidget(parent), engine_(engine), status_(status) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QHBoxLayout;
    cboDevices = new QComboBox(this);
    cboSpeeds = new QComboBox(this);
    strip->addWidget(cboDevices, 1);
    strip->addWidget(cboSpeeds);
    layout->addLayout(strip);
    buildTrackList();
    layout->addWidget(lvwTracks);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kPollMilliseconds);
    connectHandlers();
    Timer1->start();
}

void TrackListPanel::buildTrackList() {
    lvwTracks = new QTreeWidget(this);
    lvwTracks->setRootIsDecorated(false);
    lvwTracks->setHeaderLabels(kTrackColumns);
    lvwTracks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwTracks->setContextMenuPolicy(Qt::CustomContextMenu);
    lvwTracks->setFixedHeight(kTrackListHeight);
    // The title takes whatever width the other columns leave, never less
    // than its own; a vertical scroll bar narrows the title alone.
    QHeaderView* header = lvwTracks->header();
    header->setStretchLastSection(false);
    // With the widths above, designWidth comes to 226 + 55 + 3 × 83 = 530 pixels.
    int designWidth = 0;
    for (int column = 0; column < int(std::size(kColumnTwips)); ++column) {
        lvwTracks->setColumnWidth(column, kColumnTwips[column] / kTwipsPerPixel);
        designWidth += lvwTracks->columnWidth(column);
        if (column != TitleColumn)
            lvwTracks->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    }
    header->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    // Reserving room for the frame and a scroll bar keeps the title at its design width even when
    // the scroll bar shows.
    lvwTracks->setMinimumWidth(designWidth + 2 * lvwTracks->frameWidth() +
                               lvwTracks->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// Choosing an entry from code runs the same handler as the user's choice.
void TrackListPanel::connectHandlers() {
    // Index -1, from a cleared list or an explicit reset, is never passed to the handlers.
    connect(cboDevices, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            on_cboDevices_currentIndexChanged(index);
    });
    connect(cboSpeeds, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            on_cboSpeeds_currentIndexChanged(index);
    });
    connect(Timer1, &QTimer::timeout, this, &TrackListPanel::on_Timer1_timeout);
    connect(lvwTracks, &QWidget::customContextMenuRequested, this,
            &TrackListPanel::on_lvwTracks_customContextMenuRequested);
    connect(lvwTracks, &QTreeWidget::itemChanged, this, &TrackListPanel::on_lvwTracks_itemChanged);
    connect(lvwTracks, &QTreeWidget::itemDoubleClicked, this, &TrackListPanel::on_lvwTracks_itemDoubleClicked);
    connect(&tracks_, &DiscTracks::reset, this, &TrackListPanel::on_tracks_reset);
    connect(&tracks_, &DiscTracks::titleChanged, this, &TrackListPanel::on_tracks_titleChanged);
    connect(&tracks_, &DiscTracks::tickChanged, this, &TrackListPanel::on_tracks_tickChanged);
}

void TrackListPanel::FillDriveList() {
    {
        // The blocker stops clear and addItems from firing the handler. The -1 makes the later
        // choice of row 0 a real change, so the handler runs exactly once. Without it, addItems
        // would already have made row 0 current while blocked.
        const QSignalBlocker quiet(cboDevices);
        cboDevices->clear();
        cboDevices->addItems(DriveNames(engine_));
        cboDevices->setCurrentIndex(-1);
    }
    // An empty drive list leaves no drive chosen and runs no handler.
    if (cboDevices->count() > 0)
        cboDevices->setCurrentIndex(0);
}

void TrackListPanel::setDriveChoiceEnabled(bool enabled) {
    cboDevices->setEnabled(enabled);
    cboSpeeds->setEnabled(enabled);
}

// ---- Drive selection ----

void TrackListPanel::on_cboDevices_currentIndexChanged(int index) {
    // Saves the outgoing disc's titles before tracks_ is cleared below. Afterwards they are gone.
    skipOnFailure([this] {
        if (usableDiscId(engine_.DiscId().trimmed()) && !tracks_.isEmpty())
            WriteTitleCache();
    });
    // The poll is paused while the drive changes and is always restarted, even when SelectDrive
    // fails.
    Timer1->stop();
    tracks_.clear();
    if (engine_.SelectDrive(index)) {
        rebuildSpeedList();
        // DiscMissing is cleared only when a disc is ready. Otherwise the poll's next DiscIdle
        // state runs this handler again.
        if (engine_.DiscReady()) {
            DiscMissing = false;
            readDisc();
        }
    }
    Timer1->start();
    showNoDiscReason();
    CurrentDiscId = engine_.DiscId();
    // The cache is read after readDisc, so cached titles replace the disc's default ones.
    TitleCacheFound = QFileInfo::exists(TitleCacheFile(CurrentDiscId));
    if (TitleCacheFound)
        ReadTitleCache();
}

// One row per track, the first selected, as a list shows a new disc.
void TrackListPanel::readDisc() {
    tracks_.read(engine_);
    if (!tracks_.isEmpty())
        SelectTrack(1);
}

void TrackListPanel::rebuildSpeedList() {
    {
        // Same blocking and -1 step as the drive list, so choosing row 0 sets the speed once
        // through the handler. An empty list sets no speed.
        const QSignalBlocker quiet(cboSpeeds);
        cboSpeeds->clear();
        for (const SpeedEntry& entry : SpeedListFor(engine_.MaxSpeed()))
            cboSpeeds->addItem(entry.text, entry.factor);
        cboSpeeds->setCurrentIndex(-1);
    }
    cboSpeeds->setCurrentIndex(0);
}

// Each speed entry's factor is stored as its item data.
void TrackListPanel::on_cboSpeeds_currentIndexChanged(int) { engine_.SetSpeed(cboSpeeds->currentData().toInt()); }

// ---- The rows: a view of the disc's tracks ----

void TrackListPanel::on_tracks_reset() {
    // setText and setCheckState raise itemChanged. This flag stops those raised during the fill
    // from being written back into tracks_.
    showingTracks_ = true;
    lvwTracks->clear();
    for (int track = 1; track <= tracks_.count(); ++track) {
        const DiscTrack& disc = tracks_.track(track);
        auto* row = new QTreeWidgetItem(lvwTracks);
        row->setText(TitleColumn, disc.title);
        row->setText(NumberColumn, TrackNumberText(track));
        row->setText(StartColumn, engine_.FormatPosition(disc.start));
        row->setText(LengthColumn, engine_.FormatPosition(disc.length));
        row->setText(TypeColumn, disc.audio ? QStringLiteral("Audio") : QStringLiteral("Data"));
        for (int column = NumberColumn; column <= TypeColumn; ++column)
            row->setTextAlignment(column, Qt::AlignCenter);
        // Rows are editable only through editItem in RenameSelectedTitle. NoEditTriggers keeps a
        // double-click free to request play.
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        row->setCheckState(TitleColumn, disc.ticked ? Qt::Checked : Qt::Unchecked);
    }
    showingTracks_ = false;
}

void TrackListPanel::on_tracks_titleChanged(int track) {
    if (QTreeWidgetItem* row = trackRow(track))
        row->setText(TitleColumn, tracks_.track(track).title);
}

void TrackListPanel::on_tracks_tickChanged(int track) {
    if (QTreeWidgetItem* row = trackRow(track))
        row->setCheckState(TitleColumn, tracks_.track(track).ticked ? Qt::Checked : Qt::Unchecked);
}

// A title edited in place or a box ticked by the user.
void TrackListPanel::on_lvwTracks_itemChanged(QTreeWidgetItem* row, int column) {
    // itemChanged does not say whether the text or the check box changed, so both are copied.
    if (showingTracks_ || column != TitleColumn)
        return;
    // Rows count from 0 and tracks from 1: row 0 is track 1.
    const int track = lvwTracks->indexOfTopLevelItem(row) + 1;
    tracks_.setTitle(track, row->text(TitleColumn));
    tracks_.setTicked(track, row->checkState(TitleColumn) == Qt::Checked);
}

QTreeWidgetItem* TrackListPanel::trackRow(int track) const {
    // Any track outside 1 to the row count gives null. SelectTrack(0) therefore clears the current
    // row.
    return (track >= 1 && track <= lvwTracks->topLevelItemCount()) ? lvwTracks->topLevelItem(track - 1) : nullptr;
}

// The selected row, not the focused one: Ctrl+click unselects a row that
// keeps the focus.
int TrackListPanel::SelectedTrack() const {
    const QList<QTreeWidgetItem*> selected = lvwTracks->selectedItems();
    return selected.isEmpty() ? 0 : lvwTracks->indexOfTopLevelItem(selected.first()) + 1;
}

void TrackListPanel::SelectTrack(int track) { lvwTracks->setCurrentItem(trackRow(track)); }

void TrackListPanel::FocusTrackList() { lvwTracks->setFocus(); }

void TrackListPanel::StartDrivePoll() { Timer1->start(); }

void TrackListPanel::StopDrivePoll() { Timer1->stop(); }

int TrackListPanel::SelectedDrive() const { return cboDevices->currentIndex(); }

void TrackListPanel::SelectDrive(int drive) { cboDevices->setCurrentIndex(drive); }

void TrackListPanel::on_lvwTracks_itemDoubleClicked(QTreeWidgetItem* row) {
    // Makes the double-clicked row current before the signal, so a listener that reads the
    // selection sees this row.
    lvwTracks->setCurrentItem(row);
    emit playRequested();
}

void TrackListPanel::on_lvwTracks_customContextMenuRequested(const QPoint& position) {
    // The request's position is in viewport coordinates, so it is mapped to global coordinates for
    // a popup menu.
    emit contextMenuRequested(lvwTracks->viewport()->mapToGlobal(position));
}

// ---- Status poll ----

void TrackListPanel::on_Timer1_timeout() {
    // Kept as two wrapped steps, so panels 2 and 3 are still updated when reading the drive state
    // fails.
    skipOnFailure([this] { showDriveState(); });
    skipOnFailure([this] {
        // Field width 2 with '0' padding: track 7 shows as "07".
        status_.SetStatusPanelText(
            2, QStringLiteral("Track: %1          ").arg(engine_.PlayingTrack(), 2, 10, QLatin1Char('0')));
        status_.SetStatusPanelText(3, QStringLiteral("Time: ") + engine_.FormatPosition(engine_.PlayPosition()));
    });
}

void TrackListPanel::showDriveState() {
    switch (engine_.DriveState()) {
    case DriveStatus::NoDisc:
        status_.SetStatusPanelText(1, QStringLiteral("No Disc Loaded..."));
        // With no disc, every poll tick clears the tracks and marks the disc missing. The next
        // DiscIdle state then rereads the drive.
        tracks_.clear();
        DiscMissing = true;
        showNoDiscReason();
        break;
    case DriveStatus::DiscIdle:
        status_.SetStatusPanelText(1, QStringLiteral("Disc Loaded..."));
        if (DiscMissing)
            on_cboDevices_currentIndexChanged(cboDevices->currentIndex());
        break;
    case DriveStatus::Playing: status_.SetStatusPanelText(1, StatusPanels::PlayingStatus); break;
    case DriveStatus::Paused: status_.SetStatusPanelText(1, QStringLiteral("Paused...")); break;
    default: status_.SetStatusPanelText(1, QStringLiteral("No Status")); break;
    }
}

// The drive list's tooltip says why the chosen drive holds no readable disc
// (a disc image the engine cannot read), and is empty otherwise.
void TrackListPanel::showNoDiscReason() {
    const QString reason = engine_.NoDiscReason();
    cboDevices->setToolTip(reason.isEmpty() ? QString() : QStringLiteral("No readable disc: ") + reason);
}

// ---- Title cache ----

void TrackListPanel::WriteTitleCache() {
    const QString discId = engine_.DiscId();
    const int selected = SelectedTrack();
    // Writes only when a selected track exists and is audio. With no row selected (0), nothing is
    // written.
    if (tracks_.isEmpty() || !tracks_.contains(selected) || !tracks_.track(selected).audio)
        return;
    tracks_.writeTitleCache(discId);
}

void TrackListPanel::ReadTitleCache() { tracks_.readTitleCache(engine_.DiscId()); }

// ---- Title commands ----

void TrackListPanel::ShowDefaultTitles() { readDisc(); }

void TrackListPanel::RenameSelectedTitle() {
    // Uses the current row, which can differ from SelectedTrack after a Ctrl+click unselects it.
    if (QTreeWidgetItem* row = lvwTracks->currentItem())
        lvwTracks->editItem(row, TitleColumn);
}

// Every title is passed through rule and replaced by its result.
void TrackListPanel::ApplyToEveryTitle(QString (*rule)(const QString&)) { tracks_.applyToEveryTitle(rule); }

void TrackListPanel::SetEveryCheckBox(bool checked) { tracks_.setAllTicked(checked); }
