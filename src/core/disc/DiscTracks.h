#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class ZARivizoX;

// One track of the disc as the program lists it: where it lies, whether it
// holds audio, its title and whether it is ticked for extraction.
struct DiscTrack {
    int number = 0;   // from 1
    long start = 0;   // CD frames, absolute on the disc
    long length = 0;  // CD frames
    bool audio = true;
    QString title;
    bool ticked = false;
};

// The tracks of the disc in the selected drive, in track order (track k is
// track(k)): what the main window's track list shows, what an extraction
// plan queues and what sonvale-cli lists and rips. Titles start as the
// disc's CD-Text titles or, where it has none, the default titles; they are
// read from and written to the disc's title cache file here and nowhere
// else. Changes are announced, so a view can follow.
class DiscTracks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The tracks of the engine's current disc, titled by its CD-Text (the
    // default title where it names none), with no tick; no track when the
    // engine has no disc.
    void read(ZARivizoX& engine);
    void clear();

    int count() const { return int(tracks_.size()); }
    bool isEmpty() const { return tracks_.empty(); }
    bool contains(int number) const { return number >= 1 && number <= count(); }
    // The track `number` (1 to count()).
    const DiscTrack& track(int number) const { return tracks_[std::size_t(number - 1)]; }
    QStringList titles() const;
    QList<int> tickedTracks() const;

    // A number outside 1 to count() changes nothing.
    void setTitle(int number, const QString& title);
    void setTicked(int number, bool ticked);
    void setAllTicked(bool ticked);
    // Applies a title rule (a case command, sanitising) to every title, data
    // tracks too.
    void applyToEveryTitle(QString (*rule)(const QString&));

    // The title cache file of the disc `discId` (see TitleCache.h): reading
    // applies its lines to the titles (false when the file cannot be read);
    // writing stores every title (false when the file cannot be written).
    bool readTitleCache(const QString& discId);
    bool writeTitleCache(const QString& discId) const;

signals:
    // The list was read or cleared: every track may be new.
    void reset();
    void titleChanged(int number);
    void tickChanged(int number);

private:
    std::vector<DiscTrack> tracks_;
};
