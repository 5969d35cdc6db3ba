#include "core/player/VolumeControl.h"

#include "core/player/AlsaQuiet.h"
#include "core/player/OwnPlaybackVolume.h"

#include <QSocketNotifier>
#include <alsa/asoundlib.h>
#include <cmath>

namespace {

// Line indices of the mixer, by their usual simple-mixer element names.
const char* const kLineNames[] = {"Master", "PCM", "Line", "Mic", "CD", "Aux"};

int toPercent(long raw, long min, long max) {
    if (max <= min)
        return 0;
    return int(std::lround(double(raw - min) * 100.0 / double(max - min)));
}

}  // namespace

VolumeControl::VolumeControl(QObject* parent, const QString& device)
    : QObject(parent), ownPlayback_(new OwnPlaybackVolume(this)) {
    connect(ownPlayback_, &OwnPlaybackVolume::changedOutside, this, &VolumeControl::noticeChanges);
    openMixer(device);
    setMixerLine(0);
    watchPollDescriptors();
}

VolumeControl::~VolumeControl() {
    notifiers_.clear();
    if (mixer_)
        snd_mixer_close(mixer_);
}

QString VolumeControl::lineName(int line) {
    if (line < 0 || line >= int(std::size(kLineNames)))
        return {};
    return QString::fromLatin1(kLineNames[line]);
}

void VolumeControl::openMixer(const QString& device) {
    silenceAlsaErrors();
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return;
    const QByteArray name = device.toLocal8Bit();
    if (snd_mixer_attach(mixer, name.constData()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return;
    }
    mixer_ = mixer;
}

void VolumeControl::watchPollDescriptors() {
    if (!mixer_)
        return;
    const int count = snd_mixer_poll_descriptors_count(mixer_);
    if (count <= 0)
        return;
    std::vector<pollfd> fds(count);
    const int filled = snd_mixer_poll_descriptors(mixer_, fds.data(), unsigned(count));
    for (int i = 0; i < filled; ++i) {
        auto notifier = std::make_unique<QSocketNotifier>(fds[i].fd, QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this, &VolumeControl::handleMixerEvents);
        notifiers_.push_back(std::move(notifier));
    }
}

// The sound card's element of a line, if it has one with a playback volume.
snd_mixer_elem_t* VolumeControl::findElement(int line) const {
    const QString name = lineName(line);
    if (!mixer_ || name.isEmpty() || line == OwnPlaybackLine)
        return nullptr;
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    const QByteArray latin = name.toLatin1();
    snd_mixer_selem_id_set_name(id, latin.constData());
    snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer_, id);
    return elem && snd_mixer_selem_has_playback_volume(elem) ? elem : nullptr;
}

bool VolumeControl::canGovern(int line) const {
    return line == OwnPlaybackLine ? ownPlayback_->available() : findElement(line) != nullptr;
}

void VolumeControl::setMixerLine(int line) {
    line_ = line;
    elem_ = findElement(line);
    remember();
}

int VolumeControl::Volume() const {
    if (governsOwnPlayback())
        return ownPlayback_->volume();
    if (!elem_)
        return 0;
    long min = 0, max = 0, raw = 0;
    snd_mixer_selem_get_playback_volume_range(elem_, &min, &max);
    if (snd_mixer_selem_get_playback_volume(elem_, SND_MIXER_SCHN_FRONT_LEFT, &raw) < 0)
        return 0;
    return toPercent(raw, min, max);
}

void VolumeControl::setVolume(int volume) {
    const int percent = std::clamp(volume, 0, 100);
    if (percent == Volume())
        return;  // nothing to change: the mixer is not written
    if (governsOwnPlayback()) {
        ownPlayback_->setVolume(percent);
    } else if (elem_) {
        long min = 0, max = 0;
        snd_mixer_selem_get_playback_volume_range(elem_, &min, &max);
        snd_mixer_selem_set_playback_volume_all(elem_, min + std::lround(double(max - min) * percent / 100.0));
    }
    remember();
}

bool VolumeControl::Mute() const {
    if (governsOwnPlayback())
        return ownPlayback_->muted();
    if (!elem_ || !snd_mixer_selem_has_playback_switch(elem_))
        return false;
    int on = 1;
    snd_mixer_selem_get_playback_switch(elem_, SND_MIXER_SCHN_FRONT_LEFT, &on);
    return on == 0;
}

void VolumeControl::setMute(bool mute) {
    if (mute == Mute())
        return;
    if (governsOwnPlayback())
        ownPlayback_->setMuted(mute);
    else if (elem_ && snd_mixer_selem_has_playback_switch(elem_))
        snd_mixer_selem_set_playback_switch_all(elem_, mute ? 0 : 1);
    remember();
}

// What the program itself set is not reported back as an outside change.
void VolumeControl::remember() {
    lastVolume_ = Volume();
    lastMute_ = Mute();
}

void VolumeControl::handleMixerEvents() {
    if (!mixer_)
        return;
    snd_mixer_handle_events(mixer_);
    noticeChanges();
}

// Raises what differs from the last state of the current line.
void VolumeControl::noticeChanges() {
    const int volume = Volume();
    const bool mute = Mute();
    const bool volumeChanged = volume != lastVolume_;
    const bool muteChanged = mute != lastMute_;
    lastVolume_ = volume;
    lastMute_ = mute;
    if (volumeChanged)
        emit VolumeChanged(volume);
    if (muteChanged)
        emit MuteChanged(mute ? -1 : 0);
}
