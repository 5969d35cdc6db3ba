// The main window's track list: drive selection, the drive status poll, the
// track titles and their per-disc cache file, and the title commands.
#include "gui/controls/SkipOnFailure.h"
#include "gui/main/frmMain.h"
#include "core/disc/SpeedList.h"
#include "core/disc/TitleCache.h"
#include "core/disc/TrackTitles.h"
#include "core/disc/ZARivizoX.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QStringList kTrackColumns = {QStringLiteral("Track Title - press F4 to rename"), QStringLiteral("#"),
                                   QStringLiteral("Start"), QStringLiteral("Length"), QStringLiteral("Type")};
// Design widths of the columns, in twips.
constexpr int kColumnTwips[] = {3400, 825, 1250, 1250, 1250};
// The title column after a disc is read: narrower when a scroll bar shows.
constexpr int kTitleTwipsFewRows = 3615;
constexpr int kTitleTwipsManyRows = 3350;
constexpr int kRowsWithoutScrollBar = 10;
constexpr int kTrackListHeight = 240;
constexpr int kPollMilliseconds = 300;

const QString kAudio = QStringLiteral("Audio");

bool usableDiscId(const QString& id) { return !id.isEmpty() && id != QStringLiteral("2000001"); }

}  // namespace

void frmMain::buildTrackList(QWidget* parent) {
    lvwTracks = new QTreeWidget(parent);
    lvwTracks->setRootIsDecorated(false);
    lvwTracks->setHeaderLabels(kTrackColumns);
    lvwTracks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwTracks->setContextMenuPolicy(Qt::CustomContextMenu);
    lvwTracks->setFixedHeight(kTrackListHeight);
    for (int column = 0; column < int(std::size(kColumnTwips)); ++column) {
        lvwTracks->setColumnWidth(column, twipsToPixels(kColumnTwips[column]));
        if (column != TitleColumn)
            lvwTracks->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    }
    connect(lvwTracks, &QWidget::customContextMenuRequested, this, &frmMain::on_lvwTracks_contextMenu);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kPollMilliseconds);
    connect(Timer1, &QTimer::timeout, this, &frmMain::on_Timer1_timer);
    Timer1->start();
}

int frmMain::twipsToPixels(int twips) const { return twips * logicalDpiX() / 1440; }

// ---- Drive selection ----

void frmMain::on_cboDevices_click() {
    skipOnFailure([this] {
        if (usableDiscId(engine_.DiscId().trimmed()) && lvwTracks->topLevelItemCount() > 0)
            WriteTitleCache();
    });
    Timer1->stop();
    lvwTracks->clear();
    if (engine_.SelectDrive(cboDevices->currentIndex())) {
        rebuildSpeedList();
        if (engine_.DiscReady()) {
            DiscMissing = false;
            addTrackRows();
        }
    }
    Timer1->start();
    fitTitleColumn();
    CurrentDiscId = engine_.DiscId();
    TitleCacheFound = QFileInfo::exists(TitleCacheFile(CurrentDiscId));
    if (TitleCacheFound)
        ReadTitleCache();
}

void frmMain::rebuildSpeedList() {
    {
        const QSignalBlocker quiet(cboSpeeds);
        cboSpeeds->clear();
        for (const SpeedEntry& entry : SpeedListFor(engine_.MaxSpeed()))
            cboSpeeds->addItem(entry.text, entry.factor);
        cboSpeeds->setCurrentIndex(-1);
    }
    cboSpeeds->setCurrentIndex(0);
}

void frmMain::on_cboSpeeds_click() { engine_.SetSpeed(cboSpeeds->currentData().toInt()); }

// One row per track, built from the engine; the first row is selected, as a
// list shows a new disc.
void frmMain::addTrackRows() {
    const int count = engine_.TrackCount();
    for (int track = 1; track <= count; ++track) {
        auto* row = new QTreeWidgetItem(lvwTracks);
        row->setText(TitleColumn, DefaultTitle(track));
        row->setText(NumberColumn, TrackNumberText(track));
        row->setText(StartColumn, engine_.FormatPosition(engine_.TrackStart(track)));
        row->setText(LengthColumn, engine_.FormatPosition(engine_.TrackLength(track)));
        row->setText(TypeColumn, engine_.IsAudioTrack(track) ? kAudio : QStringLiteral("Data"));
        for (int column = NumberColumn; column <= TypeColumn; ++column)
            row->setTextAlignment(column, Qt::AlignCenter);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        row->setCheckState(TitleColumn, Qt::Unchecked);
    }
    if (count > 0)
        lvwTracks->setCurrentItem(lvwTracks->topLevelItem(0));
}

QTreeWidgetItem* frmMain::trackRow(int track) {
    return (track >= 1 && track <= lvwTracks->topLevelItemCount()) ? lvwTracks->topLevelItem(track - 1) : nullptr;
}

void frmMain::fitTitleColumn() {
    const bool fits = lvwTracks->topLevelItemCount() <= kRowsWithoutScrollBar;
    lvwTracks->setColumnWidth(TitleColumn, twipsToPixels(fits ? kTitleTwipsFewRows : kTitleTwipsManyRows));
}

// ---- Status poll ----

void frmMain::on_Timer1_timer() {
    skipOnFailure([this] { showDriveState(); });
    skipOnFailure([this] {
        SetStatusPanelText(2, QStringLiteral("Track: %1          ").arg(engine_.PlayingTrack(), 2, 10, QLatin1Char('0')));
        SetStatusPanelText(3, QStringLiteral("Time: ") + engine_.FormatPosition(engine_.PlayPosition()));
    });
}

void frmMain::showDriveState() {
    switch (engine_.DriveState()) {
    case 2:
        SetStatusPanelText(1, QStringLiteral("No Disc Loaded..."));
        lvwTracks->clear();
        DiscMissing = true;
        break;
    case 4:
        SetStatusPanelText(1, QStringLiteral("Disc Loaded..."));
        if (DiscMissing)
            on_cboDevices_click();
        break;
    case 0: SetStatusPanelText(1, PlayingStatus); break;
    case 1: SetStatusPanelText(1, QStringLiteral("Paused...")); break;
    default: SetStatusPanelText(1, QStringLiteral("No Status")); break;
    }
}

// ---- Title cache ----

// Nothing is written for an empty list or when the selected row is a data
// track; a file that cannot be written is left as it was.
void frmMain::WriteTitleCache() {
    const QString discId = engine_.DiscId();
    const QTreeWidgetItem* selected = lvwTracks->currentItem();
    if (lvwTracks->topLevelItemCount() == 0 || !selected || selected->text(TypeColumn) != kAudio)
        return;
    WriteTitleCacheFile(TitleCacheFile(discId), rowTitles());
}

void frmMain::ReadTitleCache() {
    QStringList titles = rowTitles();
    if (!ReadTitleCacheFile(TitleCacheFile(engine_.DiscId()), titles))
        return;
    for (int row = 0; row < titles.size(); ++row)
        lvwTracks->topLevelItem(row)->setText(TitleColumn, titles[row]);
}

QStringList frmMain::rowTitles() const {
    QStringList titles;
    for (int row = 0; row < lvwTracks->topLevelItemCount(); ++row)
        titles << lvwTracks->topLevelItem(row)->text(TitleColumn);
    return titles;
}

// ---- Title commands ----

void frmMain::on_mnuDefaultTitles_triggered() {
    lvwTracks->clear();
    addTrackRows();
}

void frmMain::on_mnuRename_triggered() {
    if (QTreeWidgetItem* row = lvwTracks->currentItem())
        lvwTracks->editItem(row, TitleColumn);
}

void frmMain::applyToEveryTitle(QString (*rule)(const QString&)) {
    for (int row = 0; row < lvwTracks->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lvwTracks->topLevelItem(row);
        item->setText(TitleColumn, rule(item->text(TitleColumn)));
    }
}

void frmMain::on_mnuUpperCase_triggered() { applyToEveryTitle(UpperCaseTitle); }
void frmMain::on_mnuLowerCase_triggered() { applyToEveryTitle(LowerCaseTitle); }
void frmMain::on_mnuCapitalize_triggered() { applyToEveryTitle(CapitalizeTitle); }
void frmMain::on_mnuSentenceCase_triggered() { applyToEveryTitle(SentenceCaseTitle); }

void frmMain::setEveryCheckBox(bool checked) {
    for (int row = 0; row < lvwTracks->topLevelItemCount(); ++row)
        lvwTracks->topLevelItem(row)->setCheckState(TitleColumn, checked ? Qt::Checked : Qt::Unchecked);
}

void frmMain::on_mnuSelectAll_triggered() { setEveryCheckBox(true); }
void frmMain::on_mnuDeselectAll_triggered() { setEveryCheckBox(false); }

void frmMain::on_lvwTracks_contextMenu(const QPoint& position) {
    mnu->popup(lvwTracks->viewport()->mapToGlobal(position));
}
