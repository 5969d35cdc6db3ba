// The main window's player panel: transport commands, the position slider
// with auto-advance, and the mixer's volume, line and mute.
#include "gui/controls/SkipOnFailure.h"
#include "gui/main/frmMain.h"
#include "core/disc/ZARivizoX.h"
#include "core/player/PlayerRules.h"
#include "core/player/VolumeControl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
constexpr int kFollowMilliseconds = 100;
}  // namespace

// ---- The panel ----

void frmMain::buildPlayerPanel(QWidget* parent) {
    Frame1 = new QFrame(parent);
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(Frame1);
    Slider1 = new QSlider(Qt::Horizontal, Frame1);
    Slider1->setTracking(false);  // a drag seeks once, when it is let go
    connect(Slider1, &QSlider::valueChanged, this, &frmMain::on_Slider1_change);
    auto* row = new QHBoxLayout;
    row->addWidget(buildTransportButtons(), 1);
    row->addWidget(buildMixerControls());
    layout->addWidget(Slider1);
    layout->addLayout(row);

    Timer2 = new QTimer(this);
    Timer2->setInterval(kFollowMilliseconds);
    connect(Timer2, &QTimer::timeout, this, &frmMain::on_Timer2_timer);
    connect(lvwTracks, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        lvwTracks->setCurrentItem(row);
        on_cmdplay_click();
    });
}

QWidget* frmMain::buildTransportButtons() {
    auto* box = new QWidget(Frame1);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    addTransportCommand("4", "Play", "Play", cmdplay, cmdplay1, &frmMain::on_cmdplay_click);
    addTransportCommand(";", "Pause", "Pause", cmdpause, cmdpause1, &frmMain::on_cmdpause_click);
    addTransportCommand("g", "Stop", "Stop", cmdstop, cmdstop1, &frmMain::on_cmdstop_click);
    addTransportCommand("9", "Back", "Back", cmdback, cmdback1, &frmMain::on_cmdback_click);
    addTransportCommand(":", "Next", "Skip", cmdForward, cmdforward1, &frmMain::on_cmdForward_click);
    addTransportCommand("5", "Eject CD", "Eject CD", cmdeject, cmdeject1, &frmMain::on_cmdeject_click);
    addTransportCommand("6", "Close CD Tray", "Close CD Tray", cmdload, cmdload1, &frmMain::on_cmdload_click);
    cmdextract = new QPushButton(QStringLiteral("Extract"), box);
    cmdextract1 = new QToolButton(box);
    cmdextract1->setText(QStringLiteral("Extract"));
    cmdextract1->setAutoRaise(true);
    connect(cmdextract, &QPushButton::clicked, this, &frmMain::on_cmdextract_click);
    connect(cmdextract1, &QToolButton::clicked, this, &frmMain::on_cmdextract_click);
    const QList<QAbstractButton*> standard = {cmdplay, cmdpause, cmdstop, cmdback, cmdForward, cmdeject, cmdload, cmdextract};
    const QList<QAbstractButton*> twins = {cmdplay1, cmdpause1, cmdstop1, cmdback1, cmdforward1, cmdeject1, cmdload1, cmdextract1};
    for (int i = 0; i < standard.size(); ++i) {
        standard[i]->setParent(box);
        twins[i]->setParent(box);
        layout->addWidget(standard[i], 0, i);
        layout->addWidget(twins[i], 0, i);  // the twin sits in the same place
    }
    return box;
}

void frmMain::addTransportCommand(const QString& webdingsLetter, const QString& tip, const QString& twinTip,
                                  QPushButton*& button, QToolButton*& twin, void (frmMain::*handler)()) {
    static const bool haveWebdings = QFontDatabase::families().contains(QStringLiteral("Webdings"));
    const TransportCaption caption = TransportButtonCaption(webdingsLetter, haveWebdings);
    button = new QPushButton(caption.text);
    twin = new QToolButton;
    twin->setText(caption.text);
    twin->setAutoRaise(true);
    if (!caption.fontFamily.isEmpty()) {
        QFont font(caption.fontFamily);
        button->setFont(font);
        twin->setFont(font);
    }
    button->setToolTip(tip);
    twin->setToolTip(twinTip);
    connect(button, &QPushButton::clicked, this, handler);
    connect(twin, &QToolButton::clicked, this, handler);
}

QWidget* frmMain::buildMixerControls() {
    auto* box = new QWidget(Frame1);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    VolumeControl1 = new VolumeControl(this);
    Slider2 = new QSlider(Qt::Horizontal, box);
    Slider2->setRange(0, 100);
    Slider2Caption = new QLabel(QStringLiteral("0%"), box);
    Slider21 = new QSlider(Qt::Horizontal, box);
    Slider21->setRange(0, 100);
    Slider21->setSingleStep(1);
    Slider21->setPageStep(5);
    Slider21->setTickInterval(10);
    Slider21->setTickPosition(QSlider::TicksBelow);
    Check1 = new QCheckBox(QStringLiteral("Mute"), box);
    Option1Group = new QButtonGroup(box);
    for (int line = 0; line < int(Option1.size()); ++line) {
        Option1[line] = new QRadioButton(VolumeControl::lineName(line), box);
        Option1[line]->setVisible(line == 0 || line == 4);
        Option1Group->addButton(Option1[line], line);
    }
    layout->addWidget(Slider2, 0, 0, 1, 2);
    layout->addWidget(Slider21, 0, 0, 1, 2);
    layout->addWidget(Slider2Caption, 0, 2);
    layout->addWidget(Option1[0], 1, 0);
    layout->addWidget(Option1[4], 1, 1);
    layout->addWidget(Check1, 1, 2);
    connect(Slider2, &QSlider::valueChanged, this, &frmMain::on_Slider2_change);
    connect(Slider21, &QSlider::valueChanged, this, &frmMain::on_Slider21_scroll);
    connect(Check1, &QCheckBox::toggled, this, &frmMain::on_Check1_click);
    connect(Option1Group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            on_Option1_click(id);
    });
    connect(VolumeControl1, &VolumeControl::VolumeChanged, this, &frmMain::VolumeControl1_VolumeChanged);
    connect(VolumeControl1, &VolumeControl::MuteChanged, this, &frmMain::VolumeControl1_MuteChanged);
    return box;
}

// ---- Transport ----

int frmMain::selectedTrack() const {
    QTreeWidgetItem* row = lvwTracks->currentItem();
    return row ? lvwTracks->indexOfTopLevelItem(row) + 1 : 0;
}

void frmMain::selectTrack(int track) { lvwTracks->setCurrentItem(trackRow(track)); }

void frmMain::on_cmdplay_click() {
    if (StatusPanelText(3) == RippingStatus)
        return;
    Timer1->start();
    const int track = selectedTrack();
    engine_.PlayTrack(track);
    lvwTracks->setFocus();
    {
        const QSignalBlocker quiet(Slider1);
        const long start = engine_.TrackStart(track);
        Slider1->setRange(int(start), int(start + engine_.TrackLength(track)));
    }
    Timer2->start();
    SetStatusPanelText(4, QString());
    setExtractorShown(false);
}

void frmMain::on_cmdpause_click() {
    if (engine_.DriveState() == 1) {
        engine_.Resume();
        Timer2->start();
    } else {
        engine_.Pause();
        Timer2->stop();
    }
}

void frmMain::on_cmdstop_click() {
    engine_.Stop();
    Timer2->stop();
}

void frmMain::on_cmdback_click() {
    const int track = selectedTrack();
    if (track < 2)
        return;
    selectTrack(track - 1);
    on_cmdplay_click();
}

void frmMain::on_cmdForward_click() {
    const int track = selectedTrack();
    if (track >= lvwTracks->topLevelItemCount())
        return;
    selectTrack(track + 1);
    on_cmdplay_click();
}

void frmMain::on_cmdeject_click() {
    skipOnFailure([this] { WriteTitleCache(); });
    engine_.Eject();
}

void frmMain::on_cmdload_click() { engine_.CloseTray(); }

void frmMain::on_cmdextract_click() {
    lvwTracks->setFocus();
    on_mnuShowExtractor_triggered();
}

// The slider follows playback without seeking; near the end of the track the
// next one starts.
void frmMain::on_Timer2_timer() {
    {
        const QSignalBlocker quiet(Slider1);
        Slider1->setValue(int(engine_.PlayPosition()));
    }
    if (ReachedTrackEnd(Slider1->value(), Slider1->maximum()))
        on_cmdForward_click();
}

// A seek by the user: playback goes on from there to the end of the track.
// Without playback the slider goes back to its start.
void frmMain::on_Slider1_change() {
    if (StatusPanelText(1) != PlayingStatus) {
        const QSignalBlocker quiet(Slider1);
        Slider1->setValue(0);
        return;
    }
    engine_.PlayRange(Slider1->value(), Slider1->maximum());
}

// ---- Mixer ----

// The window's load: the sliders take the mixer's volume, the master line is
// chosen whatever line the mixer governed, and the caption is set.
void frmMain::mirrorMixer() {
    Slider2->setValue(VolumeControl1->Volume());
    Slider21->setValue(VolumeControl1->Volume());
    const int line = VolumeControl1->MixerLine();
    if (line >= 0 && line < int(Option1.size()))
        Option1[line]->setChecked(true);
    Option1[0]->setChecked(true);
    Slider2Caption->setText(VolumeCaption(Slider2->value()));
}

void frmMain::on_Slider2_change() {
    VolumeControl1->setVolume(Slider2->value());
    Slider2Caption->setText(VolumeCaption(Slider2->value()));
}

void frmMain::on_Slider21_scroll() { VolumeControl1->setVolume(Slider21->value()); }

void frmMain::on_Check1_click() { VolumeControl1->setMute(Check1->isChecked()); }

void frmMain::on_Option1_click(int index) {
    VolumeControl1->setMixerLine(index);
    Slider21->setValue(VolumeControl1->Volume());
    Slider2Caption->setText(VolumeCaption(Slider2->value()));
    Check1->setChecked(VolumeControl1->Mute());
}

void frmMain::VolumeControl1_VolumeChanged(int volume) { Slider2->setValue(volume); }

void frmMain::VolumeControl1_MuteChanged(short muted) { Check1->setChecked(muted != 0); }
