#include "core/encode/ExtractionPlan.h"

#include "core/cddb/CddbTitleStore.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/ZARivizoX.h"
#include "core/encode/EncoderSet.h"

ExtractionPlan::ExtractionPlan(EncoderSet& encoders, const OutputSettings& settings, const QString& saveFolder)
    : encoders_(encoders), settings_(settings), saveFolder_(saveFolder) {}

void ExtractionPlan::TransferEncoderSettings(ZARivizoX& engine) {
    EncoderObject* encoder = encoders_.configure(settings_);
    if (encoder)
        engine.AttachEncoder(encoder);
    engine.setEncodeEnabled(encoder != nullptr);
}

std::vector<ExtractionPlan::QueuedTrack> ExtractionPlan::QueueTickedTracks(
    ZARivizoX& engine, DiscTracks& tracks, const std::function<void(const QueuedTrack&)>& each) {
    engine.ClearQueue();
    queuedPaths_.clear();
    reserved_ = ReservedNames();
    tracks.applyToEveryTitle(SanitizeTitle);
    const AlbumData album = AlbumDataFor(engine.DiscId(), engine.DiscCdText());
    std::vector<QueuedTrack> queued;
    for (int track : tracks.tickedTracks()) {
        queued.push_back(queueTrack(engine, tracks, track, album));
        if (each)
            each(queued.back());
    }
    return queued;
}

// The existing-file rule, carried on until the name is free of every file in
// the folder and of the job's earlier tracks; then the track is queued with
// what its file says about it and its album.
ExtractionPlan::QueuedTrack ExtractionPlan::queueTrack(ZARivizoX& engine, DiscTracks& tracks, int track,
                                                       const AlbumData& album) {
    QueuedTrack result;
    result.track = track;
    const auto chosen =
        ChooseOutputFile(saveFolder_, tracks.track(track).title, OutputExtension(settings_.format), reserved_);
    if (chosen) {
        tracks.setTitle(track, chosen->title);
        result.path = chosen->path;
    }
    if (!tracks.track(track).audio) {
        result.outcome = QueuedTrack::Outcome::DataTrack;
        return result;
    }
    TrackTags tags;
    tags.title = tracks.track(track).title;
    tags.trackNumber = track;
    tags.trackTotal = tracks.count();
    tags.artist = album.artist;
    tags.album = album.title;
    tags.year = album.year;
    tags.genre = album.genre;
    if (!chosen || !engine.QueueTrack(track, chosen->path, track, tags))
        return result;  // refused
    result.outcome = QueuedTrack::Outcome::Queued;
    queuedPaths_.insert(track, chosen->path);
    return result;
}
