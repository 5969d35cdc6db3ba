#pragma once
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class OwnPlaybackVolume;
class QSocketNotifier;
struct _snd_mixer;
struct _snd_mixer_elem;

// The volume and mute of one mixer line. Line 0 is "Master" and the indices
// 1, 2, 3 and 5 name further lines of ALSA's simple mixer. Line 4, "CD", is
// what this program plays: the disc is played digitally, so no line of the
// sound card carries it; the line governs the program's own playback streams
// on the sound server instead (OwnPlaybackVolume). A line that nothing
// governs (the sound card lacks it, no sound card, no server) makes every
// call do nothing: volumes read 0, writes are dropped.
//
// Changes made outside the program (another mixer) are noticed on the
// thread that owns the control and raised as VolumeChanged / MuteChanged.
class VolumeControl : public QObject {
    Q_OBJECT
public:
    explicit VolumeControl(QObject* parent = nullptr, const QString& device = QStringLiteral("default"));
    ~VolumeControl() override;

    int MixerLine() const { return line_; }
    void setMixerLine(int line);
    int Volume() const;  // 0 to 100
    void setVolume(int volume);
    bool Mute() const;
    void setMute(bool mute);

    // True when something governs the line (the current one).
    bool canGovern(int line) const;
    bool lineAvailable() const { return canGovern(line_); }

    static constexpr int OwnPlaybackLine = 4;

    // The ALSA simple-mixer element name of a line index ("" when none).
    static QString lineName(int line);

signals:
    void VolumeChanged(int volume);
    void MuteChanged(short muted);

private:
    void openMixer(const QString& device);
    void watchPollDescriptors();
    void handleMixerEvents();
    void noticeChanges();
    void remember();
    _snd_mixer_elem* findElement(int line) const;
    bool governsOwnPlayback() const { return line_ == OwnPlaybackLine; }

    _snd_mixer* mixer_ = nullptr;
    _snd_mixer_elem* elem_ = nullptr;  // the current line's, when it is the sound card's
    OwnPlaybackVolume* ownPlayback_ = nullptr;
    int line_ = 0;
    int lastVolume_ = 0;
    bool lastMute_ = false;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
};
