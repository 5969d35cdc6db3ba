#pragma once
#include <QObject>
#include <cstdint>
#include <map>

struct pa_context;
struct pa_sink_input_info;
struct pa_threaded_mainloop;

// The volume and mute of this program's own playback: the streams this
// process plays on the PulseAudio server (the player's sound output reaches
// it through ALSA), as a desktop volume mixer shows them per program.
//
// The level is the program's: a stream that starts later takes it, and a
// change made to one of the streams outside the program (another mixer)
// becomes the level and is raised as changedOutside(). Without a server to
// reach, available() is false and every call does nothing.
class OwnPlaybackVolume : public QObject {
    Q_OBJECT
public:
    explicit OwnPlaybackVolume(QObject* parent = nullptr);
    ~OwnPlaybackVolume() override;
    OwnPlaybackVolume(const OwnPlaybackVolume&) = delete;
    OwnPlaybackVolume& operator=(const OwnPlaybackVolume&) = delete;

    bool available() const;
    int volume() const;  // 0 to 100
    void setVolume(int percent);
    bool muted() const;
    void setMuted(bool muted);

signals:
    // A stream's volume or mute was changed outside the program.
    void changedOutside();

private:
    bool connectToServer();
    void closeConnection();
    bool waitUntil(bool (OwnPlaybackVolume::*done)() const);
    bool connected() const;
    bool listed() const { return listed_; }
    void watchStreams();
    void noticeStream(const pa_sink_input_info& info);
    void applyLevel(std::uint32_t stream, int channels);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    // Guarded by the main loop's lock once the loop runs.
    bool timedOut_ = false;
    bool listed_ = false;  // the streams present at connection are known
    std::map<std::uint32_t, int> streams_;  // this process's streams: index -> channels
    int volume_ = 100;
    bool muted_ = false;
};
