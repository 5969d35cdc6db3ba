// The order of an extraction's events, from reports that come in any order.
#include "core/disc/ExtractionEvents.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Three queued tracks of 100 sectors each: 0-100, 100-200, 200-300.
std::vector<ExtractionItem> threeTracks() {
    std::vector<ExtractionItem> items(3);
    for (int i = 0; i < 3; ++i) {
        items[i].track = i + 1;
        items[i].first = 100L * i;
        items[i].end = 100L * (i + 1);
    }
    return items;
}

// Every event the reports allow now, as text ("start", "track 0", "7@50",
// "done", "failed 1: why", "end").
QStringList drain(ExtractionEvents& events) {
    QStringList texts;
    while (const auto event = events.next()) {
        switch (event->kind) {
        case ExtractionEvents::Event::JobStarted: texts << "start"; break;
        case ExtractionEvents::Event::TrackStarted: texts << QStringLiteral("track %1").arg(event->index); break;
        case ExtractionEvents::Event::Progress: texts << QStringLiteral("7@%1").arg(event->position); break;
        case ExtractionEvents::Event::TrackFinished: texts << "done"; break;
        case ExtractionEvents::Event::TrackFailed:
            texts << QStringLiteral("failed %1: %2").arg(event->index).arg(event->reason);
            break;
        case ExtractionEvents::Event::JobEnded: texts << "end"; return texts;
        }
    }
    return texts;
}

struct OrderCase {
    const char* name;
    std::function<void(ExtractionEvents&)> reports;
    QStringList expected;
    std::optional<int> interrupted;
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class ExtractionEventOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ExtractionEventOrder, FollowsTheQueue) {
    ExtractionEvents events(threeTracks());
    GetParam().reports(events);
    EXPECT_EQ(drain(events), GetParam().expected);
    EXPECT_EQ(events.interruptedTrack(), GetParam().interrupted);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ExtractionEventOrder,
    ::testing::Values(
        OrderCase{"NothingYet", [](ExtractionEvents&) {}, {"start", "track 0"}, 0},
        OrderCase{"InOrder",
                  [](ExtractionEvents& e) {
                      e.trackProgress(0, 50);
                      e.trackProgress(0, 100);
                      e.trackDone(0);
                      e.trackProgress(1, 200);
                      e.trackDone(1);
                      e.trackProgress(2, 300);
                      e.trackDone(2);
                      e.threadsEnded();
                  },
                  {"start", "track 0", "7@100", "done", "track 1", "7@200", "done", "track 2", "7@300", "done", "end"},
                  std::nullopt},
        // A later track done first waits for the earlier ones.
        OrderCase{"LaterTrackQuicker",
                  [](ExtractionEvents& e) {
                      e.trackProgress(1, 200);
                      e.trackDone(1);
                      e.trackProgress(0, 40);
                  },
                  {"start", "track 0", "7@40"}, 0},
        // Progress never goes back, and no progress shows before a track moved.
        OrderCase{"ProgressNeverBackwards",
                  [](ExtractionEvents& e) {
                      e.trackProgress(0, 60);
                      e.trackProgress(0, 30);
                  },
                  {"start", "track 0", "7@60"}, 0},
        OrderCase{"FailedTrackThenTheNext",
                  [](ExtractionEvents& e) {
                      e.trackFailed(0, "cannot create");
                      e.trackProgress(1, 200);
                      e.trackDone(1);
                      e.trackFailed(2, "disk full");
                      e.threadsEnded();
                  },
                  {"start", "track 0", "failed 0: cannot create", "track 1", "7@200", "done", "track 2",
                   "failed 2: disk full", "end"},
                  std::nullopt},
        // Cancelled in track 1: the job ends there.
        OrderCase{"CancelledMidJob",
                  [](ExtractionEvents& e) {
                      e.trackProgress(0, 100);
                      e.trackDone(0);
                      e.trackProgress(1, 150);
                      e.trackDone(2);
                      e.threadsEnded();
                  },
                  {"start", "track 0", "7@100", "done", "track 1", "7@150", "end"}, 1}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(ExtractionEvents, PositionAndDoneOfEachTrackAreKept) {
    ExtractionEvents events(threeTracks());
    events.trackProgress(2, 250);
    events.trackDone(2);
    EXPECT_EQ(events.position(0), 0);
    EXPECT_EQ(events.position(2), 250);
    EXPECT_TRUE(events.done(2));
    EXPECT_FALSE(events.done(1));
}

}  // namespace
