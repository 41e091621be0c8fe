// The loop's pace driven by a made-up clock: each pass costs some work, then the
// loop sleeps to the deadline it was given, as flip_screen does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/clock/pacing.h"

using namespace kit;

namespace {

constexpr int64_t ms = 1'000'000;
constexpr int64_t second = 1'000'000'000;

// A run of passes on a made-up clock. `work(n)` is how long pass n (from 0) takes
// before flip_screen; the times at which each pass begins are recorded.
struct FakeLoop {
    int64_t clock = 5 * second; // any start: deadlines are relative to it
    Pace pace;
    std::vector<int64_t> starts;

    FakeLoop() { pace_restart(pace, clock); }

    void run(int passes, const std::function<int64_t(int)> &work) {
        for (int n = 0; n < passes; ++n) {
            starts.push_back(clock);
            clock += work(n);
            clock = std::max(clock, pace_after_pass(pace, clock));
        }
    }
    // Passes begun before `until` (relative to the first).
    int passes_begun_within(int64_t until) const {
        return int(std::count_if(starts.begin(), starts.end(),
                                 [&](int64_t t) { return t - starts.front() < until; }));
    }
    int64_t interval(size_t k) const { return starts[k + 1] - starts[k]; }
};

int64_t steady(int) {
    return 2 * ms;
}

} // namespace

TEST(Pacing, DeadlinesComeFromTheStartAndThePassCountWithoutDrift) {
    Pace pace;
    pace_restart(pace, 7);
    // 1/60 s is not a whole number of nanoseconds: each deadline is rounded on
    // its own, never the sum of rounded intervals.
    EXPECT_EQ(pace_due(pace, 1), 7 + 16'666'666);
    EXPECT_EQ(pace_due(pace, 2), 7 + 33'333'333);
    EXPECT_EQ(pace_due(pace, 3), 7 + 50'000'000);
    EXPECT_EQ(pace_due(pace, 3600), 7 + 60 * second);
    EXPECT_EQ(pace_due(pace, 60 * 60 * 60 * 24), 7 + 24 * 3600 * second);
}

TEST(Pacing, SteadyRunKeepsSixtyPassesASecond) {
    FakeLoop loop;
    loop.run(3700, steady);
    for (size_t k = 0; k + 1 < loop.starts.size(); ++k) {
        int64_t i = loop.interval(k);
        ASSERT_TRUE(i == 16'666'666 || i == 16'666'667) << "interval " << k << ": " << i;
    }
    EXPECT_EQ(loop.passes_begun_within(60 * second), 3600);
    EXPECT_EQ(loop.starts[3600] - loop.starts[0], 60 * second);
}

// A pass that overruns: the game does not wait after it and catches up on the
// passes it missed, as long as it is not more than four passes behind; further
// behind, the pace starts again from the moment the late pass ends.
struct StallCase {
    const char *name;
    int64_t stall;            // how long pass 100 takes
    int passes_at_once;       // passes after pass 101 begun with no wait
    bool pace_starts_again;   // later passes are due on a new grid
    int passes_in_60_seconds; // counted from the first pass
};

class PacingStall : public testing::TestWithParam<StallCase> {};

TEST_P(PacingStall, CatchesUpOrStartsAgain) {
    const StallCase &c = GetParam();
    FakeLoop loop;
    loop.run(3700, [&](int n) { return n == 100 ? c.stall : 2 * ms; });

    // Pass 101 begins late, with no wait; count the passes after it that also
    // begin with no wait (each pass is 2 ms of work).
    int at_once = 0;
    for (size_t k = 101; k < loop.starts.size() && loop.interval(k) == 2 * ms; ++k)
        ++at_once;
    EXPECT_EQ(at_once, c.passes_at_once);

    // After that every pass again begins on a 1/60 s grid: the old one when the
    // game caught up, a new one from the end of the stall when it started again.
    int64_t origin = loop.starts[0];
    int64_t offset = 0;
    if (c.pace_starts_again) {
        origin = loop.starts[100] + c.stall;
        offset = 101;
    }
    for (size_t k = 102 + size_t(at_once); k < loop.starts.size(); ++k)
        ASSERT_EQ(loop.starts[k], origin + (int64_t(k) - offset) * second / 60) << "pass " << k;

    EXPECT_EQ(loop.passes_begun_within(60 * second), c.passes_in_60_seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PacingStall,
    testing::Values(
        // 30 ms is under one pass and a bit late: the next begins at once, the
        // one after is back on time.
        StallCase{"OnePassLate", 30 * ms, 0, false, 3600},
        // Ending exactly four passes behind the next deadline (the limit itself)
        // still catches up: the four passes after the late one come at once.
        StallCase{"AtTheLimit", 16'666'667 + 66'666'666, 4, false, 3600},
        // A long stall: the missed passes are dropped, no burst of catching up.
        StallCase{"LongStall", 505 * ms, 0, true, 3600 - 29}),
    [](const testing::TestParamInfo<StallCase> &i) { return std::string(i.param.name); });

TEST(Pacing, JustBeyondTheLimitStartsAgain) {
    Pace pace;
    pace_restart(pace, 0);
    int64_t limit = pace_due(pace, 1) + 4 * second / 60;
    Pace at = pace;
    EXPECT_EQ(pace_after_pass(at, limit), pace_due(pace, 1));
    EXPECT_EQ(at.passes, 1);
    Pace beyond = pace;
    EXPECT_EQ(pace_after_pass(beyond, limit + 1), limit + 1);
    EXPECT_EQ(beyond.start_ns, limit + 1);
    EXPECT_EQ(beyond.passes, 0);
}

TEST(Pacing, SixtySecondsOfIrregularWorkAreStill3600Passes) {
    // Work that varies between passes, sometimes more than a pass, never long
    // enough to start again: the count over 60 s stays 3600 (one either side at most).
    FakeLoop loop;
    loop.run(3700,
             [](int n) { return int64_t(n * 7919 % 23) * ms / 2 + (n % 500 == 0 ? 40 * ms : 0); });
    int count = loop.passes_begun_within(60 * second);
    EXPECT_GE(count, 3599);
    EXPECT_LE(count, 3601);
}

TEST(Pacing, SleepingToADeadlineWakesAfterIt) {
    int64_t deadline = monotonic_ns() + 2 * ms;
    sleep_until_ns(deadline);
    EXPECT_GE(monotonic_ns(), deadline);
    // A deadline already past returns at once (no assertion on time: this only
    // must not hang).
    sleep_until_ns(monotonic_ns() - second);
}
