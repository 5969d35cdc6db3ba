#include "gui/player/PlayerPanel.h"

#include "core/disc/DiscTracks.h"
#include "core/disc/ZARivizoX.h"
#include "core/player/PlayerRules.h"
#include "core/player/VolumeControl.h"
#include "gui/controls/ButtonEx.h"
#include "gui/controls/SkipOnFailure.h"
#include "gui/disc/TrackListAccess.h"
#include "gui/main/StatusPanels.h"
#include "gui/skin/ControlSets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFollowMilliseconds = 100;
// The position slider's steps: the arrow keys move a second, a click on
// the groove (or Page Up / Down) five seconds.
constexpr int kPositionsPerSecond = 75;
constexpr int kSliderSingleStep = kPositionsPerSecond;
constexpr int kSliderPageStep = 5 * kPositionsPerSecond;
}  // namespace

PlayerPanel::PlayerPanel(ZARivizoX& engine, TrackListAccess& tracks, StatusPanels& status, QWidget* parent)
    : QFrame(parent), engine_(engine), tracks_(tracks), status_(status) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setTracking(false);  // a drag seeks once, when it is let go
    Slider1->setSingleStep(kSliderSingleStep);
    Slider1->setPageStep(kSliderPageStep);
    connect(Slider1, &QSlider::valueChanged, this, &PlayerPanel::on_Slider1_valueChanged);
    Frame21 = new QFrame(this);
    Frame21->setFrameShape(QFrame::HLine);
    Frame21->setFrameShadow(QFrame::Sunken);
    auto* row = new QHBoxLayout;
    row->addWidget(buildTransportButtons(), 1);
    row->addWidget(buildMixerControls());
    layout->addWidget(Slider1);
    layout->addWidget(Frame21);
    layout->addLayout(row);

    Timer2 = new QTimer(this);
    Timer2->setInterval(kFollowMilliseconds);
    connect(Timer2, &QTimer::timeout, this, &PlayerPanel::on_Timer2_timeout);
}

QWidget* PlayerPanel::buildTransportButtons() {
    auto* box = new QWidget(this);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    addTransportCommand("4", "Play", "Play", cmdplay, cmdplay1, &PlayerPanel::on_cmdplay_clicked);
    addTransportCommand(";", "Pause", "Pause", cmdpause, cmdpause1, &PlayerPanel::on_cmdpause_clicked);
    addTransportCommand("g", "Stop", "Stop", cmdstop, cmdstop1, &PlayerPanel::on_cmdstop_clicked);
    addTransportCommand("9", "Back", "Back", cmdback, cmdback1, &PlayerPanel::on_cmdback_clicked);
    addTransportCommand(":", "Next", "Skip", cmdForward, cmdforward1, &PlayerPanel::on_cmdForward_clicked);
    addTransportCommand("5", "Eject CD", "Eject CD", cmdeject, cmdeject1, &PlayerPanel::on_cmdeject_clicked);
    addTransportCommand("6", "Close CD Tray", "Close CD Tray", cmdload, cmdload1, &PlayerPanel::on_cmdload_clicked);
    cmdextract = new QPushButton(QStringLiteral("Extract"), box);
    cmdextract1 = MakeOwnDrawnButton(QStringLiteral("Extract"), box);
    connect(cmdextract, &QPushButton::clicked, this, &PlayerPanel::on_cmdextract_clicked);
    connect(cmdextract1, &ButtonEx::Click, this, &PlayerPanel::on_cmdextract_clicked);
    const QList<QWidget*> standard = {cmdplay, cmdpause, cmdstop, cmdback, cmdForward, cmdeject, cmdload, cmdextract};
    const QList<QWidget*> twins = {cmdplay1, cmdpause1, cmdstop1, cmdback1, cmdforward1, cmdeject1, cmdload1, cmdextract1};
    for (int i = 0; i < standard.size(); ++i) {
        standard[i]->setParent(box);
        twins[i]->setParent(box);
        layout->addWidget(standard[i], 0, i);
        layout->addWidget(twins[i], 0, i);  // the twin sits in the same place
    }
    return box;
}

void PlayerPanel::addTransportCommand(const QString& webdingsLetter, const QString& tip, const QString& twinTip,
                                      QPushButton*& button, ButtonEx*& twin, void (PlayerPanel::*handler)()) {
    static const bool haveWebdings = QFontDatabase::families().contains(QStringLiteral("Webdings"));
    const TransportCaption caption = TransportButtonCaption(webdingsLetter, haveWebdings);
    button = new QPushButton(caption.text);
    twin = MakeOwnDrawnButton(caption.text);
    if (!caption.fontFamily.isEmpty()) {
        QFont font(caption.fontFamily);
        button->setFont(font);
        twin->setFont(font);
    }
    // A symbol needs no text button's width: so the transport row and the
    // mixer fit an 800-pixel screen side by side.
    button->setMaximumWidth(2 * button->sizeHint().height());
    button->setToolTip(tip);
    twin->setToolTip(twinTip);
    connect(button, &QPushButton::clicked, this, handler);
    connect(twin, &ButtonEx::Click, this, handler);
}

QWidget* PlayerPanel::buildMixerControls() {
    auto* box = new QWidget(this);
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
        Option1[line]->setVisible(line == 0 || line == VolumeControl::OwnPlaybackLine);
        Option1[line]->setEnabled(VolumeControl1->canGovern(line));  // no pretending
        Option1Group->addButton(Option1[line], line);
    }
    layout->addWidget(Slider2, 0, 0, 1, 2);
    layout->addWidget(Slider21, 0, 0, 1, 2);
    layout->addWidget(Slider2Caption, 0, 2);
    layout->addWidget(Option1[0], 1, 0);
    layout->addWidget(Option1[4], 1, 1);
    layout->addWidget(Check1, 1, 2);
    connect(Slider2, &QSlider::valueChanged, this, &PlayerPanel::on_Slider2_valueChanged);
    connect(Slider21, &QSlider::valueChanged, this, &PlayerPanel::on_Slider21_valueChanged);
    connect(Check1, &QCheckBox::toggled, this, &PlayerPanel::on_Check1_toggled);
    connect(Option1Group, &QButtonGroup::idToggled, this, &PlayerPanel::on_Option1Group_idToggled);
    connect(VolumeControl1, &VolumeControl::VolumeChanged, this, &PlayerPanel::on_VolumeControl1_VolumeChanged);
    connect(VolumeControl1, &VolumeControl::MuteChanged, this, &PlayerPanel::on_VolumeControl1_MuteChanged);
    return box;
}

void PlayerPanel::AddControlSets(ControlSets& sets) const {
    for (QWidget* control : std::initializer_list<QWidget*>{cmdplay, cmdpause, cmdstop, cmdback, cmdForward, cmdeject,
                                                            cmdload, cmdextract, Slider2, Slider2Caption})
        sets.AddSkinnable(control);
    for (QWidget* control : std::initializer_list<QWidget*>{cmdplay1, cmdpause1, cmdstop1, cmdback1, cmdforward1,
                                                            cmdeject1, cmdload1, cmdextract1, Frame21, Slider21})
        sets.AddOwnDrawn(control);
}

// ---- Transport ----

void PlayerPanel::on_cmdplay_clicked() {
    if (status_.StatusPanelText(3) == StatusPanels::RippingStatus)
        return;
    tracks_.StartDrivePoll();
    const int track = tracks_.SelectedTrack();
    engine_.PlayTrack(track);
    tracks_.FocusTrackList();
    {
        const QSignalBlocker quiet(Slider1);
        const long start = engine_.TrackStart(track);
        Slider1->setRange(int(start), int(start + engine_.TrackLength(track)));
    }
    Timer2->start();
    status_.SetStatusPanelText(4, QString());
    emit playStarted();
}

void PlayerPanel::on_cmdpause_clicked() {
    if (engine_.DriveState() == DriveStatus::Paused) {
        engine_.Resume();
        Timer2->start();
    } else {
        engine_.Pause();
        Timer2->stop();
    }
}

void PlayerPanel::on_cmdstop_clicked() {
    engine_.Stop();
    Timer2->stop();
}

void PlayerPanel::on_cmdback_clicked() {
    const int track = tracks_.SelectedTrack();
    if (track < 2)
        return;
    tracks_.SelectTrack(track - 1);
    on_cmdplay_clicked();
}

void PlayerPanel::on_cmdForward_clicked() {
    const int track = tracks_.SelectedTrack();
    if (track >= tracks_.Tracks().count())
        return;
    tracks_.SelectTrack(track + 1);
    on_cmdplay_clicked();
}

void PlayerPanel::on_cmdeject_clicked() {
    skipOnFailure([this] { tracks_.WriteTitleCache(); });
    engine_.Eject();
}

void PlayerPanel::on_cmdload_clicked() { engine_.CloseTray(); }

void PlayerPanel::on_cmdextract_clicked() {
    tracks_.FocusTrackList();
    emit extractorToggleRequested();
}

// The slider follows playback without seeking, except while the user holds
// its handle; near the end of the track the next one starts.
void PlayerPanel::on_Timer2_timeout() {
    const int position = int(engine_.PlayPosition());
    if (!Slider1->isSliderDown()) {
        const QSignalBlocker quiet(Slider1);
        Slider1->setValue(position);
    }
    if (ReachedTrackEnd(Slider1->isSliderDown() ? position : Slider1->value(), Slider1->maximum()))
        on_cmdForward_clicked();
}

// A seek by the user: playback goes on from there to the end of the track.
// Without playback the slider goes back to its start.
void PlayerPanel::on_Slider1_valueChanged() {
    if (status_.StatusPanelText(1) != StatusPanels::PlayingStatus) {
        const QSignalBlocker quiet(Slider1);
        Slider1->setValue(0);
        return;
    }
    engine_.PlayRange(Slider1->value(), Slider1->maximum());
}

// ---- Mixer ----

void PlayerPanel::MirrorMixer() {
    Slider2->setValue(VolumeControl1->Volume());
    Slider21->setValue(VolumeControl1->Volume());
    const int line = VolumeControl1->MixerLine();
    if (line >= 0 && line < int(Option1.size()))
        Option1[line]->setChecked(true);
    Option1[0]->setChecked(true);
    Slider2Caption->setText(VolumeCaption(Slider2->value()));
}

void PlayerPanel::on_Slider2_valueChanged() {
    VolumeControl1->setVolume(Slider2->value());
    Slider2Caption->setText(VolumeCaption(Slider2->value()));
}

void PlayerPanel::on_Slider21_valueChanged() { VolumeControl1->setVolume(Slider21->value()); }

void PlayerPanel::on_Check1_toggled() { VolumeControl1->setMute(Check1->isChecked()); }

// Choosing a line (also from code) makes the mixer govern it.
void PlayerPanel::on_Option1Group_idToggled(int line, bool checked) {
    if (!checked)
        return;
    VolumeControl1->setMixerLine(line);
    Slider21->setValue(VolumeControl1->Volume());
    Slider2Caption->setText(VolumeCaption(Slider2->value()));
    Check1->setChecked(VolumeControl1->Mute());
}

void PlayerPanel::on_VolumeControl1_VolumeChanged(int volume) { Slider2->setValue(volume); }

void PlayerPanel::on_VolumeControl1_MuteChanged(short muted) { Check1->setChecked(muted != 0); }
