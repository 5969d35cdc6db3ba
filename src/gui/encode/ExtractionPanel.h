#pragma once
#include "core/disc/ZARivizoX.h"
#include "core/encode/ExtractionRules.h"

#include <QDateTime>
#include <QGroupBox>
#include <QList>
#include <QString>

class ButtonEx;
class ControlSets;
class EncoderSet;
class FolderOpener;
class HoverImage;
class MessageBoxes;
class OutputSettingsFrame;
class QLineEdit;
class QPushButton;
class StatusPanels;
class TrackListAccess;
class cpvProgressBar;

// The main window's extraction panel Frame4, in the player panel's place:
// the save folder row, the "Output Settings" frame, the progress bars, and
// Extract and Cancel. Extract hands the ticked tracks of the track list to
// an ExtractionPlan; the CD engine's job events then drive the bars and the
// status bar, and lock the window while the job runs.
class ExtractionPanel : public QGroupBox {
    Q_OBJECT
public:
    // The engine, the encoders, the track list, the status bar and the
    // message boxes must outlive the panel.
    ExtractionPanel(ZARivizoX& engine, EncoderSet& encoders, TrackListAccess& tracks, StatusPanels& status,
                    MessageBoxes& messages, QWidget* parent = nullptr);

    // Save folder row
    QLineEdit* txtFilename = nullptr;    // save folder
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
    ButtonEx* cmdgo1 = nullptr;        // the plain look's twins
    ButtonEx* cmdcancel1 = nullptr;

    // Job state
    ZARivizoX* m_objRipper = nullptr;
    QString OutputExtension;
    int CurrentTrack = 0;
    long TrackFirstPosition = 0;
    long TrackEndPosition = 0;
    QDateTime JobStartTime;
    bool IsRipping = false;

    // Sets the engine whose events the panel follows and the extension of
    // the chosen format.
    void ShowExtract(ZARivizoX* objRipper, int EncType);
    // Makes the save folder, ends it in "/", and stores it as "Save".
    void StoreSaveFolder();
    // Every title rid of the characters a file name cannot hold, each row
    // selected in turn; the last stays selected.
    void SanitizeTitles();
    // The window's load, in its steps: MP3 chosen (which attaches its
    // encoder), the stored "Save" into the save folder box, and the MP3 rates
    // and the channel modes filled once more.
    void SelectFirstFormat();
    void RestoreSaveFolder();
    void FillQualityLists();
    // The standard buttons into the skinnable set; the twins and the resting
    // pictures into the own-drawn one, the hot pictures as hot images.
    void AddControlSets(ControlSets& sets) const;
    // Closing the window during a job: the engine stops and lets go of the
    // encoders and files before the window that owns the encoders goes; the
    // job ends without messages, as the window is going.
    void StopRunningJob();
    // The engine lets go of the encoder before the window that owns it goes.
    void ReleaseEncoders();

signals:
    // True from ExtractionStarted to ExtractionFinished: the window locks
    // its menus and the drive lists meanwhile.
    void jobRunningChanged(bool running);
    // Cancel while no job runs: the window hides the panel.
    void hideRequested();

public slots:
    void on_cmdgo_clicked();
    void on_cmdcancel_clicked();
    void on_cmdfilename_clicked();
    void on_openf2_clicked();

private slots:
    void on_m_objRipper_ExtractionStarted();
    void on_m_objRipper_TrackStarted(const QString& text, long start, long end, int tag);
    void on_m_objRipper_ExtractionStatus(ExtractionStatusCode code, long position);
    void on_m_objRipper_TrackFinished();
    void on_m_objRipper_ExtractionFinished();
    void on_m_objRipper_TrackFailed(int tag, const QString& path, const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSaveFolderRow();
    QWidget* buildProgressColumn();
    void showRestingImages();
    void queueTickedTracks();
    void setJobControlsEnabled(bool enabled);
    void reportFailedTracks();

    ZARivizoX& engine_;
    EncoderSet& encoders_;
    TrackListAccess& tracks_;
    StatusPanels& status_;
    MessageBoxes& messages_;
    FolderOpener* folderOpener_ = nullptr;
    // The tracks of the running job that could not be written.
    QList<FailedTrack> failedTracks_;
    // The window closes: the job ends without messages.
    bool closing_ = false;
};
