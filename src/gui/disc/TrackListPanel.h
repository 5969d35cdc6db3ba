#pragma once
#include "core/disc/DiscTracks.h"
#include "gui/disc/TrackListAccess.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QPoint;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class StatusPanels;
class ZARivizoX;

// The top of the main window: the drive list cboDevices, the read-speed list
// cboSpeeds and the track list lvwTracks, one row per track of the disc (its
// DiscTracks) with a tick box for extraction. Choosing a drive reads its disc
// and the titles of the disc's title cache; the drive poll Timer1 shows the
// drive's state in the status bar and reads a newly inserted disc.
class TrackListPanel : public QWidget, public TrackListAccess {
    Q_OBJECT
public:
    enum TrackColumn { TitleColumn, NumberColumn, StartColumn, LengthColumn, TypeColumn };

    // The engine and the status bar must outlive the panel.
    TrackListPanel(ZARivizoX& engine, StatusPanels& status, QWidget* parent = nullptr);

    QComboBox* cboDevices = nullptr;
    QComboBox* cboSpeeds = nullptr;
    QTreeWidget* lvwTracks = nullptr;
    QTimer* Timer1 = nullptr;  // drive status poll, 300 ms, running from the start

    // The DiscId read at the end of the last drive selection, whether its
    // title cache file exists, and whether the poll saw no disc since.
    QString CurrentDiscId;
    bool TitleCacheFound = false;
    bool DiscMissing = false;

    // One entry per drive, "letter: vendor model"; the first is selected,
    // which reads its disc. Entries added before a failing engine call stay.
    void FillDriveList();
    // Nothing is written for an empty list or when the selected row is a
    // data track; a file that cannot be written is left as it was.
    void WriteTitleCache() override;
    void ReadTitleCache();

    // The title commands of the Edit and context menus.
    void RenameSelectedTitle() override;
    void ApplyToEveryTitle(QString (*rule)(const QString&));
    void SetEveryCheckBox(bool checked);
    // Every row anew from the engine: default titles, no tick.
    void ShowDefaultTitles();
    // The drive lists, locked while a job runs.
    void setDriveChoiceEnabled(bool enabled);

    DiscTracks& Tracks() override { return tracks_; }
    int SelectedTrack() const override;
    void SelectTrack(int track) override;
    void FocusTrackList() override;
    void StartDrivePoll() override;
    void StopDrivePoll() override;
    int SelectedDrive() const override;
    void SelectDrive(int drive) override;

signals:
    // The right mouse button over the list, at this global position.
    void contextMenuRequested(const QPoint& globalPosition);
    // A row was double-clicked (and is now the selected one): play it.
    void playRequested();

public slots:
    // The drive selection: reads the chosen drive's disc into the list.
    void on_cboDevices_currentIndexChanged(int index);
    void on_cboSpeeds_currentIndexChanged(int index);
    void on_Timer1_timeout();

private slots:
    void on_lvwTracks_customContextMenuRequested(const QPoint& position);
    void on_lvwTracks_itemChanged(QTreeWidgetItem* row, int column);
    void on_lvwTracks_itemDoubleClicked(QTreeWidgetItem* row);
    void on_tracks_reset();
    void on_tracks_titleChanged(int track);
    void on_tracks_tickChanged(int track);

private:
    void buildTrackList();
    void connectHandlers();
    void readDisc();
    void rebuildSpeedList();
    void showDriveState();
    void showNoDiscReason();
    QTreeWidgetItem* trackRow(int track) const;

    ZARivizoX& engine_;
    StatusPanels& status_;
    DiscTracks tracks_;
    bool showingTracks_ = false;  // rows being filled from tracks_, not edited
};
