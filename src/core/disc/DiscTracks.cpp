#include "core/disc/DiscTracks.h"

#include "core/disc/TitleCache.h"
#include "core/disc/TrackTitles.h"
#include "core/disc/ZARivizoX.h"

void DiscTracks::read(ZARivizoX& engine) {
    tracks_.clear();
    const int count = engine.TrackCount();
    const CdText cdText = count > 0 ? engine.DiscCdText() : CdText();
    for (int number = 1; number <= count; ++number) {
        const QString cdTextTitle = cdText.trackTitle(number);
        tracks_.push_back({number, engine.TrackStart(number), engine.TrackLength(number),
                           engine.IsAudioTrack(number), cdTextTitle.isEmpty() ? DefaultTitle(number) : cdTextTitle,
                           false});
    }
    emit reset();
}

void DiscTracks::clear() {
    tracks_.clear();
    emit reset();
}

QStringList DiscTracks::titles() const {
    QStringList titles;
    for (const DiscTrack& track : tracks_)
        titles << track.title;
    return titles;
}

QList<int> DiscTracks::tickedTracks() const {
    QList<int> ticked;
    for (const DiscTrack& track : tracks_)
        if (track.ticked)
            ticked << track.number;
    return ticked;
}

void DiscTracks::setTitle(int number, const QString& title) {
    if (!contains(number) || tracks_[std::size_t(number - 1)].title == title)
        return;
    tracks_[std::size_t(number - 1)].title = title;
    emit titleChanged(number);
}

void DiscTracks::setTicked(int number, bool ticked) {
    if (!contains(number) || tracks_[std::size_t(number - 1)].ticked == ticked)
        return;
    tracks_[std::size_t(number - 1)].ticked = ticked;
    emit tickChanged(number);
}

void DiscTracks::setAllTicked(bool ticked) {
    for (int number = 1; number <= count(); ++number)
        setTicked(number, ticked);
}

void DiscTracks::applyToEveryTitle(QString (*rule)(const QString&)) {
    for (int number = 1; number <= count(); ++number)
        setTitle(number, rule(track(number).title));
}

bool DiscTracks::readTitleCache(const QString& discId) {
    QStringList cached = titles();
    if (!ReadTitleCacheFile(TitleCacheFile(discId), cached))
        return false;
    for (int number = 1; number <= count(); ++number)
        setTitle(number, cached[number - 1]);
    return true;
}

bool DiscTracks::writeTitleCache(const QString& discId) const {
    return WriteTitleCacheFile(TitleCacheFile(discId), titles());
}
