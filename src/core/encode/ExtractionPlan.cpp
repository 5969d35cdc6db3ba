#include "core/encode/ExtractionPlan.h"

#include "core/cddb/CddbTitleStore.h"
#include "core/disc/DiscTracks.h"
#include "core/disc/ZARivizoX.h"
#include "core/encode/EncoderSet.h"
#include "core/encode/OutputFile.h"

ExtractionPlan::ExtractionPlan(EncoderSet& encoders, const OutputSettings& settings, const QString& saveFolder)
    : encoders_(encoders), settings_(settings), saveFolder_(saveFolder) {}

QString ExtractionPlan::SettingsRefusal() { return settings_.format == WmaKind ? wmaRefusal() : QString(); }

// The rate list keeps every WMA rate; one the encoder cannot write at any
// sample rate is refused with the lowest rate that it can write.
QString ExtractionPlan::wmaRefusal() {
    WMAEncoderX& wma = encoders_.WMAEncoderX1;
    if (wma.IsFormatSupported(settings_.sampleRateCode, settings_.bitrate, settings_.stereo))
        return {};
    if (!wma.SupportsStereo(settings_.bitrate) && !wma.SupportsMono(settings_.bitrate)) {
        for (const ListEntry& rate : WmaBitrates().entries) {
            if (wma.SupportsStereo(rate.itemData) || wma.SupportsMono(rate.itemData))
                return QStringLiteral("Windows Media files cannot be written at %1kb/s: the WMA encoder writes no "
                                      "file at this rate. Please choose %2kb/s or a higher rate.")
                    .arg(settings_.bitrate)
                    .arg(rate.itemData);
        }
        return QStringLiteral("Windows Media files cannot be written: the WMA encoder is missing. Please choose "
                              "another output format.");
    }
    return QStringLiteral("Windows Media files cannot be written as %1 %2 at %3kb/s. Please choose a sample rate "
                          "from the list.")
        .arg(SampleRateText(settings_.sampleRateCode),
             settings_.stereo ? QStringLiteral("stereo") : QStringLiteral("mono"))
        .arg(settings_.bitrate);
}

void ExtractionPlan::TransferEncoderSettings(ZARivizoX& engine) {
    EncoderObject* encoder = encoders_.configure(settings_);
    if (encoder)
        engine.AttachEncoder(encoder);
    engine.setEncodeEnabled(encoder != nullptr);
}

std::vector<ExtractionPlan::QueuedTrack> ExtractionPlan::QueueTickedTracks(
    ZARivizoX& engine, DiscTracks& tracks, const std::function<void(const QueuedTrack&)>& each) {
    RemoveAbandonedOutputFiles(saveFolder_);
    engine.ClearQueue();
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
// what its file says about it (its title, not the blanks its name needed)
// and its album.
ExtractionPlan::QueuedTrack ExtractionPlan::queueTrack(ZARivizoX& engine, DiscTracks& tracks, int track,
                                                       const AlbumData& album) {
    QueuedTrack result;
    result.track = track;
    TrackTags tags;
    tags.title = tracks.track(track).title;
    tags.trackNumber = track;
    tags.trackTotal = tracks.count();
    tags.artist = album.artist;
    tags.album = album.title;
    tags.year = album.year;
    tags.genre = album.genre;
    const auto chosen = ChooseOutputFile(saveFolder_, tags.title, OutputExtension(settings_.format), reserved_);
    if (chosen) {
        tracks.setTitle(track, chosen->title);
        result.path = chosen->path;
    }
    if (!tracks.track(track).audio) {
        result.outcome = QueuedTrack::Outcome::DataTrack;
        return result;
    }
    if (!chosen || !engine.QueueTrack(track, chosen->path, track, tags))
        return result;  // refused
    result.outcome = QueuedTrack::Outcome::Queued;
    return result;
}
