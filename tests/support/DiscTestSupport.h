#pragma once
// Helpers for tests that need disc images and extraction jobs: make an image
// in a temporary folder, record a CD engine's events, wait for a job to end,
// read the PCM of a WAVE file, run cd-paranoia on an image.
#include "core/disc/DiscImageWriter.h"
#include "core/disc/ZARivizoX.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace TestSupport {

// Points AppPaths at two fresh temporary folders (per-user and installed data)
// for its lifetime, so the engine lists only the images a test puts into
// userImages() and installImages().
class TempDataFolders {
public:
    TempDataFolders();
    ~TempDataFolders();
    QString userDir() const { return user_.path(); }
    QString installDir() const { return install_.path(); }
    QString userImages() const;     // <user>/images (created)
    QString installImages() const;  // <install>/images (created)
    QString scratch() const;        // a third folder for outputs
    bool ok() const { return user_.isValid() && install_.isValid() && scratch_.isValid(); }

private:
    QTemporaryDir user_, install_, scratch_;
};

// Writes `folder`/`name` (a .cue) and its BIN from mkdiscimage-style items
// ("tone:440:3", "silence:1", "noise:2", "data:2", "data2048:2"). Returns the
// cue's path, "" on failure (with *error set). *writer receives the
// description, for trackPcm() and trackStart().
QString makeImage(const QString& folder, const QString& name, const QStringList& items,
                  DiscImageWriter* writer = nullptr, QString* error = nullptr);

// A Nero image (.nrg) of raw 2352-byte audio sectors followed by an ETNF
// chunk table with one entry per track (lengths in sectors) and a NER5
// footer. `chunksBefore` is put ahead of the ETNF chunk (for malformed
// tables), `ownTable` replaces the whole chunk table when not empty.
QByteArray nrgImage(const QByteArray& sectors, const std::vector<long>& trackSectors,
                    const QByteArray& chunksBefore = {}, const QByteArray& ownTable = {});
// One NRG chunk: id, big-endian length, data.
QByteArray nrgChunk(const char* id, const QByteArray& data);

// The PCM of track `index` as bytes, exactly as in the BIN.
QByteArray trackPcmBytes(const DiscImageWriter& writer, int index);

// The bytes of the "data" chunk of a RIFF/WAVE file ("" when the file is
// missing or no WAVE file; *error says why).
QByteArray readWavPcm(const QString& path, QString* error = nullptr);

// One event of a CD engine's extraction, as recorded.
struct EngineEvent {
    enum Kind { Started, TrackStarted, Status, TrackFinished, TrackFailed, Finished };
    EngineEvent(Kind k) : kind(k) {}
    Kind kind;
    int code = 0;        // Status: the code
    long position = 0;   // Status: the position
    long start = 0;      // TrackStarted
    long end = 0;        // TrackStarted
    int tag = 0;         // TrackStarted, TrackFailed
    QString text;        // TrackStarted: the text; TrackFailed: the path
    QString reason;      // TrackFailed
    bool onEngineThread = true;
};

// Records every extraction event of an engine, in order. `onEvent` (optional)
// runs after each event is recorded, in the event's handler.
class EventRecorder {
public:
    explicit EventRecorder(ZARivizoX& engine);
    ~EventRecorder();
    std::vector<EngineEvent> events;
    std::function<void(const EngineEvent&)> onEvent;
    int count(EngineEvent::Kind kind) const;
    bool finished() const { return count(EngineEvent::Finished) > 0; }
    // A readable one-line summary of the events ("S T1 7 7 F ..."), for failure messages.
    QString summary() const;

private:
    void add(EngineEvent e);
    ZARivizoX& engine_;
    std::vector<QMetaObject::Connection> connections_;
};

// Runs the event loop until the recorder has seen ExtractionFinished, or
// the timeout passes. True when the job finished.
bool waitForExtraction(EventRecorder& recorder, int timeoutMs = 60000);

// Runs cd-paranoia on an image: `cd-paranoia [extra] -d cue track out`. False
// (with *error) when cd-paranoia is missing or fails.
bool runCdParanoia(const QString& cue, int track, const QString& outWav, const QStringList& extra = {},
                   QString* error = nullptr);
bool haveCdParanoia();

}  // namespace TestSupport
