#include "core/encode/ExtractionRules.h"

#include <QDir>
#include <QStandardPaths>
#include <cmath>
#include <cstdlib>

namespace {

QString trackLabel(int track) { return QStringLiteral("#%1").arg(track, 2, 10, QLatin1Char('0')); }

// "#01", "#01 and #02", "#01, #02 and #05".
QString trackList(const QList<int>& tracks) {
    QStringList labels;
    for (int track : tracks)
        labels << trackLabel(track);
    const QString last = labels.takeLast();
    return labels.isEmpty() ? last : labels.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

}  // namespace

QString MusicFolder() {
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return music.isEmpty() ? QDir::home().filePath(QStringLiteral("Music")) : music;
}

QString SaveFolderWithSeparator(const QString& folder) {
    const QString chosen = folder.isEmpty() ? MusicFolder() : folder;
    return chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
}

std::optional<int> TrackPercent(long position, long trackFirst, long trackEnd) {
    const long length = trackEnd - trackFirst;
    if (length == 0)
        return std::nullopt;
    const double percent = double(position - trackFirst) * 100.0 / double(length);
    const double below = std::floor(percent);
    const double fraction = percent - below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        return int(below) + 1;
    return int(below);
}

int ElapsedSecondsShown(long long seconds) {
    const long long magnitude = std::llabs(seconds);
    return magnitude > 32767 ? 0 : int(magnitude);
}

QString TrackProgressText(int track, const QString& done, const QString& length) {
    return QStringLiteral("Track %1     %2 / %3").arg(track, 2, 10, QLatin1Char('0')).arg(done, length);
}

QStringList FailedTracksMessages(const QList<FailedTrack>& failed) {
    QStringList causes;
    QList<QList<int>> tracksOfCause;
    for (const FailedTrack& track : failed) {
        qsizetype cause = causes.indexOf(track.reason);
        if (cause < 0) {
            causes << track.reason;
            tracksOfCause.append(QList<int>());
            cause = causes.size() - 1;
        }
        tracksOfCause[cause] << track.track;
    }
    QStringList messages;
    for (qsizetype cause = 0; cause < causes.size(); ++cause) {
        const QList<int>& tracks = tracksOfCause[cause];
        messages << QStringLiteral("%1 %2 could not be extracted: %3")
                        .arg(tracks.size() == 1 ? QStringLiteral("Track") : QStringLiteral("Tracks"),
                             trackList(tracks), causes[cause]);
    }
    return messages;
}
