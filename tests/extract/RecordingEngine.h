#pragma once
#include "disc/ZARivizoX.h"

#include <QStringList>

// A CD engine without drives that records what the output settings ask of
// it: the encoders attached and the encode switch, in order.
class RecordingEngine : public ZARivizoX {
public:
    QStringList calls;  // "attach", "encode on", "encode off"
    EncoderObject* attached = nullptr;
    bool encodeEnabled = false;

    void AttachEncoder(EncoderObject* encoder) override {
        attached = encoder;
        calls << "attach";
    }
    void setEncodeEnabled(bool on) override {
        encodeEnabled = on;
        calls << (on ? "encode on" : "encode off");
    }
    bool EncodeEnabled() const override { return encodeEnabled; }

    int DriveCount() override { return 0; }
    QString DriveInfoA(int) override { return {}; }
    QString DriveInfoB(int) override { return {}; }
    QString DriveInfoC(int) override { return {}; }
    bool SelectDrive(int) override { return false; }
    bool DiscReady() override { return false; }
    int DriveState() override { return 2; }
    int MaxSpeed() override { return 0; }
    void SetSpeed(int) override {}
    void Eject() override {}
    void CloseTray() override {}
    QString DiscId() override { return {}; }
    int TrackCount() override { return 0; }
    long TrackStart(int) override { return 0; }
    long TrackLength(int) override { return 0; }
    bool IsAudioTrack(int) override { return false; }
    QString FormatPosition(long) override { return {}; }
    void PlayTrack(int) override {}
    void PlayRange(long, long) override {}
    void Pause() override {}
    void Resume() override {}
    void Stop() override {}
    long PlayPosition() override { return 0; }
    int PlayingTrack() override { return 0; }
    void setJitterMode(int) override {}
    int JitterMode() const override { return 0; }
    void ClearQueue() override {}
    bool QueueTrack(int, const QString&, int) override { return false; }
    bool QueueTrack(int, const QString&, int, const TrackTags&) override { return false; }
    bool StartExtraction() override { return false; }
    void CancelExtraction() override {}
};
