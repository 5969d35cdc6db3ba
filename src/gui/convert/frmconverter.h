#pragma once
// The File Converter: a list of audio files, the output panel (folder,
// format, frequency, channels, bits, output rate) and the conversion run,
// one file after another, with progress and Cancel.
#include "core/convert/ConverterFormats.h"
#include "gui/skin/ControlSets.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>

class AudioFile;
class ButtonEx;
class HoverImage;
class MessageBoxes;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class Skin;
class cpvProgressBar;

class frmconverter;

// The main window's "File C&onverter" command: shows the converter (the one
// already open, unchanged, when there is one), minimises the main window,
// and shows the button set the "skin" setting asks for. A new converter
// wears the skin of `skin`, the main window's skinning component. `messages`
// and `skin` must outlive the window.
frmconverter* openFileConverter(QWidget* mainWindow, MessageBoxes& messages, Skin* skin = nullptr);

class frmconverter : public QMainWindow {
    Q_OBJECT
public:
    // With a skinning component the window runs the skin steps of a window's
    // load.
    explicit frmconverter(MessageBoxes& messages, QWidget* mainWindow = nullptr, Skin* skin = nullptr);
    ~frmconverter() override;

    // The button sets: the plain buttons shown with a skin, their own-drawn
    // twins without one.
    ControlSets controlSets;
    void UseSkinnableControls() { controlSets.UseSkinnableControls(); }
    void UseOwnDrawnControls() { controlSets.UseOwnDrawnControls(); }

    // The options of the MP3 and Ogg Vorbis output, opened by "Set": the
    // modal dialogs frmMP3 and frmOgg. They edit FileW and then call
    // ShowWriterFormat().
    std::function<void(frmconverter&)> showMp3Options;
    std::function<void(frmconverter&)> showOggOptions;
    // Empties the rate list and shows the writer's FormatText in it, selected.
    void ShowWriterFormat();

    // The panel's state as the writer gets it.
    ConverterSettings panelSettings() const;
    OutputFormat chosenFormat() const;

    // ---- Controls ----
    QGroupBox* frmEvent;
    QListWidget* listbox;
    QGroupBox* saveto;
    QLineEdit* outputfile;
    QPushButton* cmdsaveto;
    ButtonEx* cmdsaveto2;
    QPushButton* cmdopen;
    HoverImage* Image1;
    HoverImage* Image2;
    QLabel* lbloutputformat;
    QComboBox* cbooutput;
    QLabel* lblfreq;
    QComboBox* cbohz;
    QRadioButton* opChannels[3] = {};  // 1 "Mono", 2 "Stereo"
    QLabel* lbloutputrate;
    QComboBox* cborate;
    QPushButton* cmdMP3;
    QComboBox* cmbG723Bits;
    QPushButton* cmdConvert;
    ButtonEx* cmdconvert1;
    cpvProgressBar* ProgressConvert;
    QAction* mnuadd;
    QAction* mnuremove;
    QAction* mnuclear;
    QMenu* mnuoption;
    QAction* mnudelete;
    QAction* mnuexit;
    QTimer* Timer1;

    AudioFile* FileR;
    AudioFile* FileW;

    // ---- State ----
    int Frequency = 44100;
    int CHANNELS = 2;
    int G723Bits = 2;
    int G726Bits = 4;
    QString ACMFileName;
    bool flgConvert = false;
    QString FileName;
    QString BaseName;
    QString TargetFile;
    QString CancelledTarget;

    // ---- Handlers ----
    void on_cbooutput_click();
    void on_cbohz_click();
    void on_opChannels_click(int index);
    void on_cmbG723Bits_click();
    void on_cmdMP3_click();
    void on_outputfile_change();
    void on_mnuadd_click();
    void on_mnuremove_click();
    void on_mnuclear_click();
    void on_mnudelete_click();
    void on_mnuexit_click();
    void on_cmdsaveto_click();
    void on_cmdopen_click();
    void on_cmdConvert_click();
    void on_Timer1_timer();
    void on_FileR_AudioFileError(int code);
    void on_FileW_AudioFileError(int code);

    void ApplyOutputSettings();
    QString PickSampleFile(const QString& title);
    void RemoveDuplicates();
    void ConvertNext();
    void StoreOutputFolder();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    QWidget* buildFileInput();
    QWidget* buildOutputPanel();
    QWidget* buildConvertRow();
    void connectHandlers();
    void loadWindow();
    void pickAcmSample();
    void refillFrequencies(ConverterPanel::FrequencyList list);
    void refillBits(ConverterPanel::BitsList list);
    void showRateList(const ConverterPanel::RateListContent& content);
    void setConvertCaptions(const QString& caption);
    void addPath(const QString& path);
    bool progressStep(int percent);

    MessageBoxes& messages;
    QPointer<QWidget> mainWindow;
    bool runActive = false;  // a run is going on or still winding down after Cancel
    bool deleteAfterRun = false;  // closed during a run that was to delete it
    int wmaProfile = ConverterPanel::DefaultWmaProfile;  // the profile last selected in the rate list
};
