// The playtest's controller and runner: where it expects a ball, that it plays
// only through the keys and the mouse at a hand's speed, that a seed repeats a
// run, and that a campaign carries the stock as the game does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/stage_catalogue.h"
#include "state/game_state.h"
#include "tests/screens_fixture.h"
#include "tools/playtest/playtest.h"

namespace {

using namespace playtest;
using namespace screens_test;

TEST(PlaytestController, FollowsABallsLineThroughTheWallsToThePaddleRow) {
    struct Case {
        const char *what;
        BallSeen ball;
        bool meets;
        int x, passes;
    };
    const Case cases[] = {
        {"straight down-right", {0, 100, 401, 2, 2}, true, 140, 20},
        {"off the right wall", {0, 400, 401, 3, 3}, true, 388, 14},
        {"off the left wall", {0, 30, 411, -3, 3}, true, 48, 10},
        // Up to the top wall (y 22 after 3 passes at -3), then down to 441.
        {"up, off the top wall", {0, 200, 31, 3, -3}, true, 200 + 3 * 143, 143},
        {"already below the band", {0, 200, 470, 2, 2}, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Meeting m;
        ASSERT_EQ(meet_paddle_row(c.ball, m), c.meets);
        if (!c.meets) continue;
        EXPECT_EQ(m.passes, c.passes);
        if (std::string(c.what) == "up, off the top wall") {
            // Many wall turns on the way: it stays inside the walls.
            EXPECT_GE(m.x, 24 - 3);
            EXPECT_LE(m.x, 413 + 3);
        } else {
            EXPECT_EQ(m.x, c.x);
        }
    }
}

TEST(PlaytestController, LinesAreValuedByTheFirstBlockTheyMeet) {
    int32_t grid[361];
    std::fill(std::begin(grid), std::end(grid), -1);
    grid[cell_index(8, 5)] = 3; // a plain block above x 200
    // Straight up from under it: the block.
    EXPECT_GT(line_value(grid, 200, 441, 0, -3), 0);
    // The same block reached off the right wall.
    EXPECT_GT(line_value(grid, 300, 441, 3, -3), 0);
    grid[cell_index(8, 10)] = 12; // a hard block in the way first
    EXPECT_EQ(line_value(grid, 200, 441, 0, -3), 0);
    grid[cell_index(8, 10)] = 44; // a black hole in the way
    EXPECT_LT(line_value(grid, 200, 441, 0, -3), 0);
    grid[cell_index(8, 10)] = 42; // the goal
    EXPECT_GT(line_value(grid, 200, 441, 0, -3), 2);
}

// A game folder with the fixture's assets and the given catalogue stages (the
// others all empty, cleared in their first pass).
struct PlaytestFolder {
    GameFolder folder;
    PlaytestFolder() { install_assets(folder.data() / "protect"); }
    void stage(int n, const std::vector<int32_t> &grid) {
        write_stage_file(catalogue_path(folder, n), grid);
    }
};

std::vector<int32_t> two_blocks() {
    std::vector<int32_t> grid = empty_grid();
    grid[cell_index(5, 6)] = 2;
    grid[cell_index(12, 8)] = 24;
    return grid;
}

TEST(PlaytestRunner, ClearsAStageThroughTheInputsAtAHandsSpeedAndRepeatsWithItsSeed) {
    PlaytestFolder f;
    f.stage(7, two_blocks());
    RunOptions options;
    int previous_paddle = -1, fastest = 0, passes_seen = 0;
    options.watch = [&](int) {
        if (loop.screen_state != SCREEN_STAGE_RUN) return;
        ++passes_seen;
        if (previous_paddle >= 0)
            fastest = std::max(fastest, std::abs(loop.paddle_x - previous_paddle));
        previous_paddle = loop.paddle_x;
    };
    StageRun first = play_stage(7, 4, options);
    EXPECT_TRUE(first.cleared);
    EXPECT_FALSE(first.hung);
    EXPECT_GT(first.passes, 0);
    EXPECT_LE(first.passes, passes_seen);
    EXPECT_GE(first.launched, 1);
    EXPECT_GT(first.score, 0);
    EXPECT_EQ(first.stock_start, 15);
    EXPECT_EQ(first.stock_end, 15 - first.launched + first.banked);
    // The mouse moves at most 20 pixels a pass; a fresh arrow press adds a key step.
    EXPECT_LE(fastest, ControllerSettings{}.mouse_step + 6);
    EXPECT_EQ(stages.play_grid[cell_index(5, 6)], -1);

    options.watch = nullptr;
    StageRun again = play_stage(7, 4, options);
    EXPECT_EQ(again.passes, first.passes);
    EXPECT_EQ(again.score, first.score);
    EXPECT_EQ(again.launched, first.launched);
    StageRun other = play_stage(7, 5, options);
    EXPECT_TRUE(other.cleared);
    EXPECT_NE(other.score, first.score);
}

// A stage that is never cleared (its one plain block walled in) and keeps the ball
// busy: hard blocks across the upper field, and extra-ball blocks when asked.
std::vector<int32_t> endless_stage(bool extra_balls) {
    std::vector<int32_t> grid = empty_grid();
    for (int c = 4; c <= 6; ++c)
        for (int r = 4; r <= 6; ++r)
            grid[cell_index(c, r)] = c == 5 && r == 5 ? 1 : 11;
    for (int c = 9; c <= 15; c += 2)
        grid[cell_index(c, 3)] = 12;
    if (extra_balls)
        for (int c = 2; c <= 15; ++c)
            grid[cell_index(c, 10)] = 40;
    return grid;
}

TEST(PlaytestRunner, MissesFiredBallsOftenOnAFastStageWithANarrowPaddleAndRarelyOnASlowWideOne) {
    PlaytestFolder f;
    f.stage(1, endless_stage(false));  // speed 1, half-width 50
    f.stage(50, endless_stage(false)); // speed 4, half-width 15
    RunOptions options;
    options.pass_cap = 12000;
    int missed[2] = {}, meetings[2] = {};
    for (int k = 0; k < 2; ++k) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            StageRun r = play_stage(k == 0 ? 1 : 50, seed, options);
            SCOPED_TRACE(testing::Message() << "stage " << r.stage << " seed " << seed);
            ASSERT_TRUE(r.hung);
            EXPECT_EQ(r.lost, r.missed) << "no extra balls here: every ball lost was fired";
            EXPECT_EQ(r.swallowed, 0);
            // Every fired ball but the one still up at the cap fell past the paddle.
            EXPECT_LE(r.missed, r.launched);
            EXPECT_GE(r.missed, r.launched - 1);
            missed[k] += r.missed;
            meetings[k] += r.meetings();
        }
    }
    EXPECT_GT(meetings[0], 50);
    EXPECT_GT(meetings[1], 100);
    EXPECT_LT(missed[0] * 100, meetings[0] * 2) << missed[0] << " of " << meetings[0];
    EXPECT_GT(missed[1] * 100, meetings[1] * 5) << missed[1] << " of " << meetings[1];
}

TEST(PlaytestRunner, ExtraBallsFromBlocksAreLostWithoutCountingAsMisses) {
    PlaytestFolder f;
    f.stage(50, endless_stage(true));
    RunOptions options;
    options.pass_cap = 6000;
    StageRun r = play_stage(50, 2, options);
    EXPECT_GT(r.lost, r.missed + 5);
    EXPECT_LE(r.missed, r.launched);
    EXPECT_GT(r.meetings(), 0);
}

TEST(PlaytestRunner, ARunThatNeverEndsIsCappedAsHung) {
    PlaytestFolder f;
    // A plain block walled in by hard blocks: no ball can reach it.
    std::vector<int32_t> grid = empty_grid();
    for (int c = 4; c <= 6; ++c)
        for (int r = 4; r <= 6; ++r)
            grid[cell_index(c, r)] = c == 5 && r == 5 ? 1 : 11;
    f.stage(9, grid);
    RunOptions options;
    options.pass_cap = 3000;
    StageRun r = play_stage(9, 1, options);
    EXPECT_FALSE(r.cleared);
    EXPECT_TRUE(r.hung);
    EXPECT_EQ(r.passes, 3000);
}

TEST(PlaytestRunner, CampaignCarriesTheStockAndRetriesAFailedStage) {
    PlaytestFolder f;
    for (int n = 1; n <= STAGE_COUNT; ++n)
        f.stage(n, empty_grid());
    f.stage(2, two_blocks());
    // Stage 3 can never be cleared: every attempt hangs and is left with Space.
    std::vector<int32_t> walled = empty_grid();
    for (int c = 4; c <= 6; ++c)
        for (int r = 4; r <= 6; ++r)
            walled[cell_index(c, r)] = c == 5 && r == 5 ? 1 : 11;
    f.stage(3, walled);
    RunOptions options;
    options.pass_cap = 2000;
    Campaign c = play_campaign(2, options, 2);

    EXPECT_TRUE(c.reached_staff_roll);
    const CampaignStage &s1 = c.stages[0], &s2 = c.stages[1], &s3 = c.stages[2];
    EXPECT_TRUE(s1.cleared);
    EXPECT_EQ(s1.stock_before, 15);
    EXPECT_EQ(s1.stock_after, 15) << "an empty stage is cleared before a ball is fired";
    EXPECT_TRUE(s2.cleared);
    EXPECT_GE(s2.launched, 1);
    EXPECT_GE(s2.stock_after, 15 - s2.launched) << "the balls in play at the clear are banked";
    EXPECT_EQ(s3.stock_before, s2.stock_after);
    EXPECT_EQ(s3.attempts, 2);
    EXPECT_EQ(s3.failures, 2);
    EXPECT_EQ(s3.hangs, 2);
    EXPECT_TRUE(s3.skipped);
    // Leaving with Space gives back the stock the attempt started with.
    EXPECT_EQ(s3.stock_after, s3.stock_before);
    EXPECT_EQ(c.stages[3].stock_before, s3.stock_after);
    for (int n = 4; n <= STAGE_COUNT; ++n)
        EXPECT_TRUE(c.stages[n - 1].cleared) << n;
}

} // namespace
