#include "core/disc/SpeedList.h"

std::vector<SpeedEntry> SpeedListFor(int maxSpeed) {
    std::vector<SpeedEntry> list{{QStringLiteral("AUTO"), 0}};
    for (int s = 1; s <= maxSpeed; s = (s <= 4) ? s * 2 : s + 4)
        list.push_back({QStringLiteral("X%1").arg(s), s});
    return list;
}
