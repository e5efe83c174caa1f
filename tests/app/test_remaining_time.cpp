// The remaining time follows the recent rate of finished URLs and the URLs waiting.
#include "app/remaining_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using ovl::RemainingTimeEstimate;

namespace {

struct Sample
{
    qint64 ms, added, analysed;
};

struct Case
{
    const char *name;
    std::vector<Sample> samples;
    std::optional<qint64> seconds;
};

} // namespace

TEST(RemainingTime, FollowsTheRecentRateAndTheWaitingUrls)
{
    const std::vector<Case> cases = {
        {"no span yet", {{0, 10, 1}, {1000, 20, 5}}, std::nullopt},
        {"nothing finished in the window", {{0, 100, 10}, {5000, 150, 10}}, std::nullopt},
        // 10 URLs a second, 90 waiting.
        {"steady rate", {{0, 50, 0}, {5000, 150, 50}, {10000, 200, 110}}, 9},
        // A fast start (1000 URLs in 10 s) then 1 URL a second for 40 s: the old
        // samples leave the 30 s window; the whole-run rate would say about 22 s.
        {"slow after a fast start",
         {{0, 10, 0}, {10000, 1500, 1000}, {20000, 1500, 1010}, {30000, 1500, 1020}, {40000, 1500, 1030},
          {50000, 1500, 1040}},
         460},
        // The queue grows faster than it is worked off: the estimate uses what waits now.
        // The first sample 37 s into the run: the rate since the start, 1 URL a second.
        {"first sample late", {{37000, 100, 37}}, 63},
        {"queue grows", {{0, 100, 0}, {10000, 1000, 100}}, 90},
        {"all done", {{0, 100, 50}, {10000, 100, 100}}, 0},
        // A new run (time goes back) forgets the old one.
        {"new run", {{0, 100, 50}, {60000, 200, 200}, {1000, 10, 1}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RemainingTimeEstimate e;
        for (const Sample &s : c.samples)
            e.addSample(s.ms, s.added, s.analysed);
        EXPECT_EQ(e.remainingSeconds(), c.seconds);
    }
}
