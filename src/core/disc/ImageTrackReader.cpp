#include "core/disc/TrackReader.h"

#include "core/disc/image/ImageDisc.h"

namespace {

class ImageTrackReader : public TrackReader {
public:
    explicit ImageTrackReader(ImageDisc disc) : disc_(std::move(disc)), sectors_(disc_.openReader()) {}

    bool holds(int track, long first, long end) const override {
        const std::vector<ImageTrack>& tracks = disc_.tracks();
        if (track < 1 || track > int(tracks.size()))
            return false;
        const ImageTrack& t = tracks[std::size_t(track - 1)];
        return t.audio && t.start == first && end <= t.start + t.length;
    }

    void beginTrack(long) override {}

    // A failed read is tried again sector by sector, to name the sector at
    // fault.
    bool read(long sector, long count, int16_t* out, long* failedAt) override {
        if (sectors_->readAudioSectors(sector, int(count), out))
            return true;
        *failedAt = sector;
        while (*failedAt + 1 < sector + count &&
               sectors_->readAudioSectors(*failedAt, 1, out + (*failedAt - sector) * ImageSectorReader::kSamplesPerSector))
            ++*failedAt;
        return false;
    }

private:
    ImageDisc disc_;
    std::unique_ptr<ImageSectorReader> sectors_;
};

}  // namespace

std::unique_ptr<TrackReader> openImageTrackReader(const QString& path, QString* error) {
    std::optional<ImageDisc> disc = ImageDisc::open(path, error);
    if (!disc)
        return nullptr;
    return std::make_unique<ImageTrackReader>(std::move(*disc));
}
