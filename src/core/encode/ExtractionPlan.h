#pragma once
#include "core/encode/OutputNaming.h"
#include "core/encode/OutputSettings.h"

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

    // Why no file can be written with these settings, as one message that
    // also says what to choose instead; "" when they can be written. A WMA
    // rate the encoder cannot write at all (under 24 kbit/s with FFmpeg) is
    // refused here, before any job starts.
    QString SettingsRefusal();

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
    // Removes what killed jobs left in the save folder, empties the engine's
    // queue, sanitises every title, then queues each ticked audio track in
    // track order with its file and tags (the title as it stands before the
    // existing-file rule); a title the rule changed is changed in `tracks`
    // too. `each` is called after each ticked track, in order.
    std::vector<QueuedTrack> QueueTickedTracks(ZARivizoX& engine, DiscTracks& tracks,
                                               const std::function<void(const QueuedTrack&)>& each = {});

private:
    QueuedTrack queueTrack(ZARivizoX& engine, DiscTracks& tracks, int track, const AlbumData& album);
    QString wmaRefusal();

    EncoderSet& encoders_;
    OutputSettings settings_;
    QString saveFolder_;
    ReservedNames reserved_;
};
