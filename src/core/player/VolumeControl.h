#pragma once
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;
struct _snd_mixer;
struct _snd_mixer_elem;

// The system mixer on ALSA's simple mixer interface: the volume and mute of
// one mixer line. Line 0 is "Master", 4 is "CD"; the other indices name
// further lines. A line the sound card lacks, or no sound card at all, makes
// every call do nothing: volumes read 0, writes are dropped.
//
// Changes made outside the program (another mixer) are noticed through the
// mixer's poll descriptors on the thread that owns the control and raised as
// VolumeChanged / MuteChanged.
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

    // True when the current line exists on an open mixer.
    bool lineAvailable() const { return elem_ != nullptr; }

    // The ALSA simple-mixer element name of a line index ("" when none).
    static QString lineName(int line);

signals:
    void VolumeChanged(int volume);
    void MuteChanged(short muted);

private:
    void openMixer(const QString& device);
    void watchPollDescriptors();
    void handleMixerEvents();
    void remember();

    _snd_mixer* mixer_ = nullptr;
    _snd_mixer_elem* elem_ = nullptr;
    int line_ = 0;
    int lastVolume_ = 0;
    bool lastMute_ = false;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
};
