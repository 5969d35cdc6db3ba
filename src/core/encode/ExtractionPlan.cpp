#include "core/encode/ExtractionPlan.h"

#include "core/cddb/CddbTitleStore.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/ZARivizoX.h"
#include "core/encode/EncoderSet.h"

namespace {

// What the files of the engine's disc say about the album: the album data
// of its last CDDB import.
AlbumData discAlbumData(ZARivizoX& engine) { return ReadAlbumData(engine.DiscId()); }

}  // namespace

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
    std::vector<QueuedTrack> queued;
    for (int track : tracks.tickedTracks()) {
        queued.push_back(queueTrack(engine, tracks, track));
        if (each)
            each(queued.back());
    }
    return queued;
}

// The existing-file rule, carried on until the name is free of every file in
// the folder and of the job's earlier tracks; then the track is queued with
// what its file says about it.
ExtractionPlan::QueuedTrack ExtractionPlan::queueTrack(ZARivizoX& engine, DiscTracks& tracks, int track) {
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
    const AlbumData album = discAlbumData(engine);
    tags.album = album.title;
    tags.artist = album.artist;
    tags.year = album.year;
    tags.genre = album.genre;
    if (!chosen || !engine.QueueTrack(track, chosen->path, track, tags))
        return result;  // refused
    result.outcome = QueuedTrack::Outcome::Queued;
    queuedPaths_.insert(track, chosen->path);
    return result;
}
