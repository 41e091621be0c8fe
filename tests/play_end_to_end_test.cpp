// Whole stage runs through the real main loop, headless, with scripted keys.
#include <gtest/gtest.h>

#include <map>

#include "play/ball_pool.h"
#include "play/run_state.h"
#include "shell/progress.h"
#include "stage/stage_files.h"
#include "state/loop_state.h"
#include "tests/play_fixture.h"

using namespace play_test;

namespace {

// Starts stage 1 from the first pass, as the stage select would.
void open_test_stage(const char *game_path) {
    progress.ball_stock = 15;
    begin_stage_run();
    run.run_stage = 1;
    run.run_speed = 3;
    run.run_half_width = 50;
    run.pierce_mode = 0;
    load_stage_file(game_path);
}

// Where the paddle should be: under the lowest ball that is falling, or in the middle.
int paddle_target() {
    int best = -1;
    for (int i = 0; i < BALL_SLOTS; ++i) {
        if (ball_pool.active[i] != 1 || ball_pool.dir_y[i] < 2) continue;
        if (best < 0 || ball_pool.y[i] > ball_pool.y[best]) best = i;
    }
    return best < 0 ? 220 : ball_pool.x[best] + 10;
}

TEST(PlayEndToEnd, SmallStageIsPlayedToItsClearWithTheArrows) {
    GameFolder folder;
    fresh_game();
    write_play_assets(folder);
    std::vector<int32_t> grid = empty_grid();
    grid[cell_index(7, 4)] = 1;
    grid[cell_index(8, 4)] = 2;
    grid[cell_index(9, 4)] = 21;
    grid[cell_index(10, 4)] = 13; // hard: stays
    grid[cell_index(3, 8)] = 36;  // an arrow: stays
    write_stage_file(folder.data() / "e2e.dat", grid);
    headless_seed_random(7);

    bool z_was_down = false;
    int passes_in_run = 0;
    int cleared_at = 0;
    bool steered_with_keys = false;
    headless_set_script([&](int pass, HeadlessInput &input) {
        if (pass == 1) open_test_stage("プログラム\\e2e.dat");
        if (loop.screen_state == SCREEN_STAGE_SELECT || pass > 40000) {
            input.close_window = true;
            return;
        }
        ++passes_in_run;
        if (cleared_at == 0 && run.clear_count >= GRID_CLEARED) cleared_at = pass;
        if (loop.control_mode == 0 && pass > 2) steered_with_keys = true;
        int target = paddle_target();
        input.keys[KEY_RIGHT] = loop.paddle_x < target - 3;
        input.keys[KEY_LEFT] = loop.paddle_x > target + 3;
        bool fire = ball_pool.balls_on_screen == 0 && !z_was_down;
        input.keys[KEY_Z] = fire;
        z_was_down = fire;
    });

    EXPECT_EQ(game_main(), 0);

    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_GT(cleared_at, 0) << "the stage was never cleared";
    EXPECT_TRUE(steered_with_keys);
    EXPECT_EQ(progress.unlocked[1], 1);
    EXPECT_GT(progress.high_scores[0], 0);
    EXPECT_EQ(progress.overall_best, progress.high_scores[0]);
    for (int c : {cell_index(7, 4), cell_index(8, 4), cell_index(9, 4)})
        EXPECT_EQ(stages.play_grid[c], -1);
    EXPECT_EQ(stages.play_grid[cell_index(10, 4)], 13);
    EXPECT_GE(progress.ball_stock, 1);
    EXPECT_LE(progress.ball_stock, 15);
    // The clear banner held the run for the clear sound's length.
    EXPECT_GE(passes_in_run - cleared_at, CLEAR_SOUND_PASSES - 1);
}

// A moved mouse wins the paddle back until its 32-pass sample catches up; after
// that an arrow press keeps the paddle on the keys.
TEST(PlayEndToEnd, MouseSampleDecidesHowLongTheMouseHoldsThePaddle) {
    GameFolder folder;
    fresh_game();
    std::vector<int32_t> grid = empty_grid();
    grid[cell_index(18, 18)] = 0; // never reached: the run goes on
    write_stage_file(folder.data() / "e2e.dat", grid);

    std::map<int, int> paddle_after; // pass -> paddle_x at its end
    std::map<int, int> mode_after;
    headless_set_script([&](int pass, HeadlessInput &input) {
        if (pass == 1) open_test_stage("プログラム\\e2e.dat");
        paddle_after[pass - 1] = loop.paddle_x;
        mode_after[pass - 1] = loop.control_mode;
        if (pass == 5) input.mouse_x = 250;
        input.keys[KEY_RIGHT] = pass == 10 || pass == 50;
    });
    headless_set_pass_limit(60);
    EXPECT_EQ(game_main(), 0);

    EXPECT_EQ(paddle_after[6], 250);
    EXPECT_EQ(mode_after[6], 1);
    EXPECT_EQ(paddle_after[10], 256) << "the fresh press takes the keys for one pass";
    EXPECT_EQ(mode_after[10], 0);
    EXPECT_EQ(paddle_after[11], 250) << "the mouse still differs from its sample";
    EXPECT_EQ(mode_after[11], 1);
    EXPECT_EQ(paddle_after[50], 256);
    EXPECT_EQ(paddle_after[55], 256) << "the sample has caught up: keys keep the paddle";
    EXPECT_EQ(mode_after[55], 0);
}

} // namespace
