#pragma once
#include "core/disc/ZARivizoX.h"
#include "core/encode/EncoderObject.h"

#include <QList>
#include <QStringList>
#include <ostream>
#include <stdexcept>

// A CD engine with fixed drives, for window and plan tests. Drive i is
// "i: vendor[i] model[i]"; the disc is `disc` (none by default) with its
// `discId` and `cdText`; a failing engine throws from DriveCount and
// DriveState. It records what it is asked: the encoders attached and the
// encode switch, the queue emptied (in `calls`, in order) and the tracks
// queued, and what it was asked to play: from then on it reports playing at
// `position` until stopped.
class FakeCdEngine : public ZARivizoX {
public:
    struct Drive {
        QString letter, vendor, model;
    };
    struct Track {
        long start = 0;
        long length = 0;
        bool audio = true;
    };
    struct Queued {
        int track = 0;
        QString path;
        int tag = 0;
        TrackTags tags;
    };
    explicit FakeCdEngine(QList<Drive> drives = {}) : drives_(std::move(drives)) {}

    bool failing = false;
    QList<Track> disc;
    QString discId;
    CdText cdText;
    QList<int> refusedTracks;  // QueueTrack refuses these
    int stopCalls = 0;
    QStringList calls;  // "attach", "encode on", "encode off", "clear"
    EncoderObject* attached = nullptr;
    bool encodeEnabled = false;
    QList<Queued> queued;
    struct Range {
        long from = 0, to = 0;
        bool operator==(const Range&) const = default;
        friend void PrintTo(const Range& range, std::ostream* out) { *out << range.from << ".." << range.to; }
    };
    QList<int> playedTracks;
    QList<Range> playedRanges;
    bool playing = false;
    long position = 0;

    int DriveCount() override {
        if (failing)
            throw std::runtime_error("no CD access");
        return int(drives_.size());
    }
    QString DriveInfoA(int d) override { return drives_.value(d).letter; }
    QString DriveInfoB(int d) override { return drives_.value(d).vendor; }
    QString DriveInfoC(int d) override { return drives_.value(d).model; }
    bool SelectDrive(int) override { return true; }
    bool DiscReady() override { return !disc.isEmpty(); }
    DriveStatus DriveState() override {
        if (failing)
            throw std::runtime_error("no CD access");
        if (disc.isEmpty())
            return DriveStatus::NoDisc;
        return playing ? DriveStatus::Playing : DriveStatus::DiscIdle;
    }
    int MaxSpeed() override { return 0; }
    void SetSpeed(int) override {}
    void Eject() override {}
    void CloseTray() override {}
    QString DiscId() override { return discId; }
    int TrackCount() override { return int(disc.size()); }
    long TrackStart(int track) override { return disc.value(track - 1).start; }
    long TrackLength(int track) override { return disc.value(track - 1).length; }
    bool IsAudioTrack(int track) override { return track >= 1 && track <= disc.size() && disc[track - 1].audio; }
    QString FormatPosition(long) override { return QString(); }
    CdText DiscCdText() override { return cdText; }
    void PlayTrack(int track) override {
        playedTracks << track;
        playing = true;
    }
    void PlayRange(long from, long to) override {
        playedRanges << Range{from, to};
        playing = true;
    }
    void Pause() override {}
    void Resume() override {}
    void Stop() override {
        ++stopCalls;
        playing = false;
    }
    long PlayPosition() override { return position; }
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
    void setJitterMode(JitterCorrection) override {}
    JitterCorrection JitterMode() const override { return JitterCorrection::Never; }
    void ClearQueue() override {
        queued.clear();
        calls << "clear";
    }
    bool QueueTrack(int track, const QString& path, int tag) override { return QueueTrack(track, path, tag, {}); }
    bool QueueTrack(int track, const QString& path, int tag, const TrackTags& tags) override {
        if (refusedTracks.contains(track))
            return false;
        queued.append({track, path, tag, tags});
        return true;
    }
    bool StartExtraction() override { return false; }
    void CancelExtraction() override {}

private:
    QList<Drive> drives_;
};
