#pragma once
#include "core/encode/OutputNaming.h"
#include "core/encode/OutputSettings.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

struct AlbumData;
class DiscTracks;
class EncoderSet;
class ZARivizoX;

// One extraction as the user set it up: the ticked tracks of the disc, the
// save folder and the output settings. The plan sanitises the titles, names
// each ticked track's file (the naming rule, free of every file in the folder
// and of the job's earlier tracks), says what the file carries about its
// track and its album (AlbumDataFor: a CDDB import's album data, else the
// disc's CD-Text), sets the format's encoder up and queues the tracks on the
// CD engine.
// The main window and sonvale-cli both extract through it, so the same
// choices give the same files.
class ExtractionPlan {
public:
    // saveFolder ends in "/" (SaveFolderWithSeparator).
    ExtractionPlan(EncoderSet& encoders, const OutputSettings& settings, const QString& saveFolder);

    // Writes the settings into the format's encoder and attaches it to the
    // engine; WAVE switches encoding off (the engine writes WAVE itself).
    void TransferEncoderSettings(ZARivizoX& engine);

    // What became of one ticked track.
    struct QueuedTrack {
        enum class Outcome { Queued, DataTrack, Refused };
        int track = 0;
        Outcome outcome = Outcome::Refused;
        QString path;  // the track's file; "" when no free name was found
    };
    // Empties the engine's queue, sanitises every title, then queues each
    // ticked audio track in track order with its file and tags; a title the
    // existing-file rule changed is changed in `tracks` too. `each` is called
    // after each ticked track, in order.
    std::vector<QueuedTrack> QueueTickedTracks(ZARivizoX& engine, DiscTracks& tracks,
                                               const std::function<void(const QueuedTrack&)>& each = {});

    // The file of each queued track, by track number: what a cancel removes.
    const QHash<int, QString>& QueuedPaths() const { return queuedPaths_; }

private:
    QueuedTrack queueTrack(ZARivizoX& engine, DiscTracks& tracks, int track, const AlbumData& album);

    EncoderSet& encoders_;
    OutputSettings settings_;
    QString saveFolder_;
    ReservedNames reserved_;
    QHash<int, QString> queuedPaths_;
};
