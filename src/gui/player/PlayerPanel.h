#pragma once
#include <QFrame>
#include <array>

class ButtonEx;
class ControlSets;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class StatusPanels;
class TrackListAccess;
class VolumeControl;
class ZARivizoX;

// The main window's player panel Frame1: the transport commands, the
// position slider Slider1 that follows playback (Timer2) and starts the next
// track near the end of one, and the mixer's volume, line and mute. The
// track played is the track list's selected row.
class PlayerPanel : public QFrame {
    Q_OBJECT
public:
    // The engine, the track list and the status bar must outlive the panel.
    PlayerPanel(ZARivizoX& engine, TrackListAccess& tracks, StatusPanels& status, QWidget* parent = nullptr);

    // Each command has a standard button, shown while a skin is worn, and an
    // own-drawn twin, shown with the skin "none"; both run the same handler.
    QPushButton* cmdplay = nullptr;
    QPushButton* cmdpause = nullptr;
    QPushButton* cmdstop = nullptr;
    QPushButton* cmdback = nullptr;
    QPushButton* cmdForward = nullptr;
    QPushButton* cmdeject = nullptr;
    QPushButton* cmdload = nullptr;
    QPushButton* cmdextract = nullptr;
    ButtonEx* cmdplay1 = nullptr;
    ButtonEx* cmdpause1 = nullptr;
    ButtonEx* cmdstop1 = nullptr;
    ButtonEx* cmdback1 = nullptr;
    ButtonEx* cmdforward1 = nullptr;
    ButtonEx* cmdeject1 = nullptr;
    ButtonEx* cmdload1 = nullptr;
    ButtonEx* cmdextract1 = nullptr;
    QSlider* Slider1 = nullptr;  // position within the playing track
    QTimer* Timer2 = nullptr;    // follows playback, 100 ms
    QFrame* Frame21 = nullptr;   // the separator of the plain look

    // Mixer
    VolumeControl* VolumeControl1 = nullptr;
    QSlider* Slider2 = nullptr;  // volume, with its caption (skinned layout)
    QLabel* Slider2Caption = nullptr;
    QSlider* Slider21 = nullptr;  // volume (plain layout)
    QCheckBox* Check1 = nullptr;  // "Mute"
    std::array<QRadioButton*, 6> Option1{};  // mixer lines; 0 "Master" and 4 "CD" shown
    QButtonGroup* Option1Group = nullptr;

    // The standard buttons and Slider2 into the skinnable set, the twins,
    // Frame21 and Slider21 into the own-drawn one.
    void AddControlSets(ControlSets& sets) const;
    // The window's load: the sliders take the mixer's volume, the master line
    // is chosen whatever line the mixer governed, and the caption is set.
    void MirrorMixer();

signals:
    // Playback started: the window shows this panel again.
    void playStarted();
    // "Extract": the window shows or hides the extraction panel.
    void extractorToggleRequested();

public slots:
    void on_cmdplay_clicked();
    void on_cmdpause_clicked();
    void on_cmdstop_clicked();
    void on_cmdback_clicked();
    void on_cmdForward_clicked();
    void on_cmdeject_clicked();
    void on_cmdload_clicked();
    void on_cmdextract_clicked();

private slots:
    void on_Timer2_timeout();
    void on_Slider1_valueChanged();
    void on_Slider2_valueChanged();
    void on_Slider21_valueChanged();
    void on_Check1_toggled();
    void on_Option1Group_idToggled(int line, bool checked);
    void on_VolumeControl1_VolumeChanged(int volume);
    void on_VolumeControl1_MuteChanged(short muted);

private:
    QWidget* buildTransportButtons();
    QWidget* buildMixerControls();
    void addTransportCommand(const QString& webdingsLetter, const QString& tip, const QString& twinTip,
                             QPushButton*& button, ButtonEx*& twin, void (PlayerPanel::*handler)());

    ZARivizoX& engine_;
    TrackListAccess& tracks_;
    StatusPanels& status_;
};
