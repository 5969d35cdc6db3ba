#include "extract/ExtractionRules.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>

QString OutputExtension(int encoderKind) {
    switch (encoderKind) {
    case 0: return QStringLiteral(".mp3");
    case 1: return QStringLiteral(".wav");
    case 2: return QStringLiteral(".ogg");
    case 3: return QStringLiteral(".wma");
    default: return {};
    }
}

QString SaveFolderWithSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

std::optional<int> TrackPercent(long position, long trackFirst, long trackEnd) {
    const long length = trackEnd - trackFirst;
    if (length == 0)
        return std::nullopt;
    const double percent = double(position - trackFirst) * 100.0 / double(length);
    // nearbyint rounds in the current mode, which is to nearest, ties to even.
    std::fesetround(FE_TONEAREST);
    return int(std::nearbyint(percent));
}

int ElapsedSecondsShown(long long seconds) {
    const long long magnitude = std::llabs(seconds);
    return magnitude > 32767 ? 0 : int(magnitude);
}

QString TrackProgressText(int track, const QString& done, const QString& length) {
    return QStringLiteral("Track %1     %2 / %3").arg(track, 2, 10, QLatin1Char('0')).arg(done, length);
}
