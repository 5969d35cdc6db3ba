#pragma once
#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QString>
#include <array>

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QRadioButton;
class QSlider;
class QToolButton;
class VolumeControl;
class HoverImage;
class ReservedNames;
struct TrackTags;
class MessageBoxes;
class OutputSettingsFrame;
class cpvProgressBar;
class QStatusBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ZARivizoX;

// The main window: drive and speed lists, the track list, the player panel
// and the extraction panel taking turns in one place, the status bar and
// all menus. Closing it ends the program.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // The engine and the message boxes must outlive the window.
    explicit frmMain(ZARivizoX& engine, MessageBoxes& messages, QWidget* parent = nullptr);
    // With real message boxes.
    explicit frmMain(ZARivizoX& engine, QWidget* parent = nullptr);

    // Status panels are numbered 1 to 4: drive state, playing track or
    // elapsed time, playing time or job state, track progress. Two of their
    // texts are also the window's state: panel 1 reads PlayingStatus while
    // the disc plays, panel 3 reads RippingStatus while a job runs.
    static inline const QString PlayingStatus = QStringLiteral("Playing...");
    static inline const QString RippingStatus = QStringLiteral("Ripping...");
    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString& text);

    // The current disc's titles, one line per row, in its title cache file.
    void WriteTitleCache();
    void ReadTitleCache();

    // Track list columns
    enum TrackColumn { TitleColumn, NumberColumn, StartColumn, LengthColumn, TypeColumn };

    // Track list state
    QString CurrentDiscId;
    bool TitleCacheFound = false;
    bool DiscMissing = false;

    // Controls
    QTimer* Timer1 = nullptr;  // drive status poll, 300 ms
    QComboBox* cboDevices = nullptr;
    QComboBox* cboSpeeds = nullptr;
    QTreeWidget* lvwTracks = nullptr;
    QFrame* Frame1 = nullptr;  // player panel
    QGroupBox* Frame4 = nullptr;  // extraction panel, in the player panel's place

    // Player panel: each command has a standard button, shown while a skin
    // is worn, and a flat twin, shown with the skin "none".
    QPushButton* cmdplay = nullptr;
    QPushButton* cmdpause = nullptr;
    QPushButton* cmdstop = nullptr;
    QPushButton* cmdback = nullptr;
    QPushButton* cmdForward = nullptr;
    QPushButton* cmdeject = nullptr;
    QPushButton* cmdload = nullptr;
    QPushButton* cmdextract = nullptr;
    QToolButton* cmdplay1 = nullptr;
    QToolButton* cmdpause1 = nullptr;
    QToolButton* cmdstop1 = nullptr;
    QToolButton* cmdback1 = nullptr;
    QToolButton* cmdforward1 = nullptr;
    QToolButton* cmdeject1 = nullptr;
    QToolButton* cmdload1 = nullptr;
    QToolButton* cmdextract1 = nullptr;
    QSlider* Slider1 = nullptr;  // position within the playing track
    QTimer* Timer2 = nullptr;    // follows playback, 100 ms

    // Mixer
    VolumeControl* VolumeControl1 = nullptr;
    QSlider* Slider2 = nullptr;  // volume, with its caption (skinned layout)
    QLabel* Slider2Caption = nullptr;
    QSlider* Slider21 = nullptr;  // volume (plain layout)
    QCheckBox* Check1 = nullptr;  // "Mute"
    std::array<QRadioButton*, 6> Option1{};  // mixer lines; 0 "Master" and 4 "CD" shown
    QButtonGroup* Option1Group = nullptr;

    // Extraction panel
    QLineEdit* txtFilename = nullptr;  // save folder
    QPushButton* cmdfilename = nullptr;  // "Save to"
    QPushButton* openf2 = nullptr;       // "...": open the save folder
    // Their picture twins of the plain look: a resting and a hot image each;
    // only the hot ones react to a click.
    HoverImage* cmdfilename21 = nullptr;
    HoverImage* cmdfilename1 = nullptr;
    HoverImage* openf1 = nullptr;
    HoverImage* openf21 = nullptr;
    OutputSettingsFrame* OutputSettings = nullptr;
    cpvProgressBar* prgtrack = nullptr;
    cpvProgressBar* prgtotal = nullptr;
    QPushButton* cmdgo = nullptr;      // "Extract"
    QPushButton* cmdcancel = nullptr;  // "Cancel"
    QToolButton* cmdgo1 = nullptr;     // the plain look's twins
    QToolButton* cmdcancel1 = nullptr;

    // Extraction job state
    ZARivizoX* m_objRipper = nullptr;
    QString OutputExtension;
    int CurrentTrack = 0;
    long TrackFirstPosition = 0;
    long TrackEndPosition = 0;
    QDateTime JobStartTime;
    bool IsRipping = false;

    // Sets the engine whose events the extraction panel follows and the
    // extension of the chosen format.
    void ShowExtract(ZARivizoX* objRipper, int EncType);
    void StoreSaveFolder();
    void SanitizeTitles();
    QStatusBar* sbrStatus = nullptr;

    // Menus
    QMenu* mnuFile = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuRename = nullptr;
    QAction* mnuSelectAll = nullptr;
    QAction* mnuDeselectAll = nullptr;
    QAction* mnuUpperCase = nullptr;
    QAction* mnuLowerCase = nullptr;
    QAction* mnuCapitalize = nullptr;
    QAction* mnuSentenceCase = nullptr;
    QAction* mnuDefaultTitles = nullptr;
    QAction* mnuCDDB = nullptr;
    QAction* mnuShowExtractor = nullptr;
    QMenu* mnuWhileRipping = nullptr;
    QActionGroup* jitterChoices = nullptr;
    QAction* mnuJitterNever = nullptr;
    QAction* mnuJitterOnError = nullptr;
    QAction* mnuJitterAlways = nullptr;
    QAction* mnuConverter = nullptr;
    QAction* mnuTagEditor = nullptr;
    QMenu* mnuSkin = nullptr;
    QAction* mnuRandomHue = nullptr;
    QAction* mnuNoSkin = nullptr;
    QAction* mnuChangeSkin = nullptr;
    QAction* mnuMoreSkins = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpTopics = nullptr;
    QAction* mnuWebsite = nullptr;
    QAction* mnuUpdate = nullptr;
    QAction* mnuContact = nullptr;
    QAction* mnuAbout = nullptr;
    // The track list's context menu; never in the menu bar.
    QMenu* mnu = nullptr;
    QAction* mnuPopRename = nullptr;
    QAction* mnuPopPlay = nullptr;
    QAction* mnuPopForward = nullptr;
    QAction* mnuPopBack = nullptr;
    QAction* mnuPopUpperCase = nullptr;
    QAction* mnuPopLowerCase = nullptr;
    QAction* mnuPopCapitalize = nullptr;
    QAction* mnuPopSentenceCase = nullptr;
    QAction* mnuPopDefaultTitles = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Drive selection: reads the chosen drive's disc into the track list.
    void on_cboDevices_click();
    void on_cboSpeeds_click();
    void on_Timer1_timer();
    void on_lvwTracks_contextMenu(const QPoint& position);

    // Player
    void on_cmdplay_click();
    void on_cmdpause_click();
    void on_cmdstop_click();
    void on_cmdback_click();
    void on_cmdForward_click();
    void on_cmdeject_click();
    void on_cmdload_click();
    void on_cmdextract_click();
    void on_Timer2_timer();
    void on_Slider1_change();

    // Mixer
    void on_Slider2_change();
    void on_Slider21_scroll();
    void on_Check1_click();
    void on_Option1_click(int index);
    void VolumeControl1_VolumeChanged(int volume);
    void VolumeControl1_MuteChanged(short muted);

    // Extraction
    void on_cmdgo_click();
    void on_cmdcancel_click();
    void on_cmdfilename_click();
    void on_openf2_click();
    void m_objRipper_ExtractionStarted();
    void m_objRipper_TrackStarted(const QString& text, long start, long end, int tag);
    void m_objRipper_ExtractionStatus(int code, long position);
    void m_objRipper_TrackFinished();
    void m_objRipper_ExtractionFinished();
    void m_objRipper_TrackFailed(int tag, const QString& path, const QString& reason);

    void on_mnuExit_triggered();
    void on_mnuRename_triggered();
    void on_mnuSelectAll_triggered();
    void on_mnuDeselectAll_triggered();
    void on_mnuUpperCase_triggered();
    void on_mnuLowerCase_triggered();
    void on_mnuCapitalize_triggered();
    void on_mnuSentenceCase_triggered();
    void on_mnuDefaultTitles_triggered();
    void on_mnuCDDB_triggered();
    void on_mnuShowExtractor_triggered();
    void on_mnuJitterNever_triggered();
    void on_mnuJitterOnError_triggered();
    void on_mnuJitterAlways_triggered();
    void on_mnuConverter_triggered();
    void on_mnuTagEditor_triggered();
    void on_mnuRandomHue_triggered();
    void on_mnuNoSkin_triggered();
    void on_mnuChangeSkin_triggered();
    void on_mnuMoreSkins_triggered();
    void on_mnuHelpTopics_triggered();
    void on_mnuWebsite_triggered();
    void on_mnuUpdate_triggered();
    void on_mnuContact_triggered();
    void on_mnuAbout_triggered();
    void on_mnuPopPlay_triggered();
    void on_mnuPopForward_triggered();
    void on_mnuPopBack_triggered();

private:
    void buildControls();
    void buildMenus();
    void buildEditMenu();
    void buildRippingMenu();
    void buildSkinMenu();
    void buildHelpMenu();
    void buildContextMenu();
    void buildStatusBar();
    void buildTrackList(QWidget* parent);
    void buildExtractionPanel(QWidget* parent);
    void buildPlayerPanel(QWidget* parent);
    QWidget* buildTransportButtons();
    QWidget* buildMixerControls();
    void addTransportCommand(const QString& webdingsLetter, const QString& tip, const QString& twinTip,
                             QPushButton*& button, QToolButton*& twin, void (frmMain::*handler)());
    void useControlSet(bool skinned);

    // Player
    int selectedTrack() const;
    void selectTrack(int track);
    QWidget* buildSaveFolderRow();
    QWidget* buildProgressColumn();
    void showRestingImages();

    // Extraction
    void queueCheckedTracks();
    void queueTrack(int track, ReservedNames& reserved);
    void setJobControlsEnabled(bool enabled);
    void setExtractorShown(bool shown);
    void stopRunningJob();
    // What each output file says about its track.
    TrackTags JobTrackTags(const QString& title, int track) const;

    // Track list
    void addTrackRows();
    QTreeWidgetItem* trackRow(int track);
    QStringList rowTitles() const;
    void rebuildSpeedList();
    void fitTitleColumn();
    int twipsToPixels(int twips) const;
    void applyToEveryTitle(QString (*rule)(const QString&));
    void setEveryCheckBox(bool checked);
    void showDriveState();

    // Load, in order; a failing step does not stop the next.
    void Form_Load();
    void ensureCddbFolder();
    void fitWindowHeight();
    void applySkin();
    void selectFirstOutputFormat();
    void centreOnScreen();
    void fillDriveList();
    void mirrorMixer();
    void restoreSaveFolder();
    void fillQualityLists();

    // Unload, in order; a failing step does not stop the next.
    void Form_Unload();
    void releaseEncoders();
    void stopPlayback();
    void releaseCddb();

    ZARivizoX& engine_;
    MessageBoxes& messages_;
    // The file each queued track is written to, by track number: what a
    // cancel removes.
    QHash<int, QString> queuedPaths_;
    std::array<QLabel*, 4> statusPanels_{};
};
