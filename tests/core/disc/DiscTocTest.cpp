#include "core/disc/DiscToc.h"

#include <cddb/cddb.h>
#include <gtest/gtest.h>

namespace {

// The disc id libcddb computes for a TOC given as LSNs.
QString libcddbId(const std::vector<long>& starts, long leadOut) {
    cddb_disc_t* disc = cddb_disc_new();
    for (long s : starts) {
        cddb_track_t* t = cddb_track_new();
        cddb_track_set_frame_offset(t, static_cast<int>(s + 150));
        cddb_disc_add_track(disc, t);
    }
    cddb_disc_set_length(disc, static_cast<unsigned int>((leadOut + 150) / 75));
    cddb_disc_calc_discid(disc);
    const unsigned int id = cddb_disc_get_discid(disc);
    cddb_disc_destroy(disc);
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
}

}  // namespace

TEST(DiscToc, FormatPositionIsMinutesSecondsFrames) {
    EXPECT_EQ(formatCdPosition(0), "0:00.00");
    EXPECT_EQ(formatCdPosition(74), "0:00.74");
    EXPECT_EQ(formatCdPosition(75), "0:01.00");
    EXPECT_EQ(formatCdPosition((4 * 60 + 7) * 75 + 42), "4:07.42");
    EXPECT_EQ(formatCdPosition(74 * 60 * 75 + 59 * 75 + 74), "74:59.74");
    EXPECT_EQ(formatCdPosition(-((4 * 60 + 7) * 75 + 42)), "-4:07.42");
    EXPECT_EQ(formatCdPosition(-1), "-0:00.01");
}

TEST(DiscToc, DiscIdMatchesLibcddb) {
    const std::vector<std::pair<std::vector<long>, long>> tocs = {
        {{0}, 600},
        {{0, 225, 300, 450}, 600},
        {{0, 18000, 33000, 47512, 70000, 91234, 112345, 140000, 160000, 190000, 210000}, 250000},
        {{32, 20000}, 330000},
    };
    for (const auto& [starts, leadOut] : tocs) {
        const QString id = cddbDiscId(starts, leadOut);
        EXPECT_EQ(id.size(), 8);
        EXPECT_EQ(id, id.toLower());
        EXPECT_EQ(id, libcddbId(starts, leadOut));
    }
    EXPECT_EQ(cddbDiscId({}, 0), "");
}

TEST(DiscToc, NullHandleGivesAnInvalidToc) { EXPECT_FALSE(readDiscToc(nullptr, false).valid); }
