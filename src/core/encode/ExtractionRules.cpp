#include "core/encode/ExtractionRules.h"

#include <cmath>
#include <cstdlib>

QString SaveFolderWithSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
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
