#pragma once
#include "core/disc/ZARivizoX.h"

#include <QStringList>
#include <stdexcept>

// A CD engine with fixed drives and no disc, for window tests. Drive i is
// "i: vendor[i] model[i]"; a failing engine throws from DriveCount and
// DriveState. It
// records what the output settings ask of it: the encoders attached and the
// encode switch, in order.
class FakeCdEngine : public ZARivizoX {
public:
    struct Drive {
        QString letter, vendor, model;
    };
    explicit FakeCdEngine(QList<Drive> drives = {}) : drives_(std::move(drives)) {}

    bool failing = false;
    int stopCalls = 0;
    QStringList calls;  // "attach", "encode on", "encode off"
    EncoderObject* attached = nullptr;
    bool encodeEnabled = false;

    int DriveCount() override {
        if (failing)
            throw std::runtime_error("no CD access");
        return int(drives_.size());
    }
    QString DriveInfoA(int d) override { return drives_.value(d).letter; }
    QString DriveInfoB(int d) override { return drives_.value(d).vendor; }
    QString DriveInfoC(int d) override { return drives_.value(d).model; }
    bool SelectDrive(int) override { return true; }
    bool DiscReady() override { return false; }
    int DriveState() override {
        if (failing)
            throw std::runtime_error("no CD access");
        return 2;
    }
    int MaxSpeed() override { return 0; }
    void SetSpeed(int) override {}
    void Eject() override {}
    void CloseTray() override {}
    QString DiscId() override { return QString(); }
    int TrackCount() override { return 0; }
    long TrackStart(int) override { return 0; }
    long TrackLength(int) override { return 0; }
    bool IsAudioTrack(int) override { return false; }
    QString FormatPosition(long) override { return QString(); }
    void PlayTrack(int) override {}
    void PlayRange(long, long) override {}
    void Pause() override {}
    void Resume() override {}
    void Stop() override { ++stopCalls; }
    long PlayPosition() override { return 0; }
    int PlayingTrack() override { return 0; }
    void AttachEncoder(EncoderObject* encoder) override {
        attached = encoder;
        calls << "attach";
    }
    void setEncodeEnabled(bool on) override {
        encodeEnabled = on;
        calls << (on ? "encode on" : "encode off");
    }
    bool EncodeEnabled() const override { return encodeEnabled; }
    void setJitterMode(int) override {}
    int JitterMode() const override { return 0; }
    void ClearQueue() override {}
    bool QueueTrack(int, const QString&, int) override { return false; }
    bool QueueTrack(int, const QString&, int, const TrackTags&) override { return false; }
    bool StartExtraction() override { return false; }
    void CancelExtraction() override {}

private:
    QList<Drive> drives_;
};
