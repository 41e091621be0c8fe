// The grid pass stops each cell's ball loop after the last slot that can hold a
// ball; the plain pass walks all 500. Over grids of every block kind and ball
// tables of every shape, frame after frame, both leave the same game state and the
// same picture.
#include <gtest/gtest.h>

#include <random>

#include "play/ball_pass.h"
#include "play/ball_pool.h"
#include "play/grid_pass.h"
#include "play/run_state.h"
#include "state/game_state.h"
#include "tests/play_fixture.h"

using namespace play_test;

namespace {

class GridPassSlots : public PlayTest {};

struct Scene {
    const char *what;
    int balls;          // how many slots are in play
    int first_slot;     // the lowest of them
    int spacing;        // 1: side by side; more: gaps of free slots between
    int special_blocks; // per mille of the cells holding a block that creates or swallows balls
};

const Scene SCENES[] = {
    {"no ball at all", 0, 0, 1, 300},
    {"one ball in slot 0", 1, 0, 1, 300},
    {"one ball in the last slot", 1, 499, 1, 300},
    {"a few balls far apart", 5, 3, 90, 300},
    {"balls side by side, splitters fill the table", 40, 0, 1, 600},
    {"balls in the upper half only", 30, 260, 7, 400},
    {"the whole table in play", 500, 0, 1, 200},
    {"all but the last slot", 499, 0, 1, 200},
};

void build_scene(const Scene &s, std::mt19937 &rng) {
    // Every kind of block: plain, hard, soft, five-hit, arrows, warps, extra balls,
    // splitters, goals, black holes, paddle and speed blocks, hidden and ghost blocks.
    static const int creators[] = {40, 41, 43, 44};
    for (int cell = 0; cell < GRID_CELLS; ++cell) {
        int roll = int(rng() % 1000);
        if (roll < 350) {
            stages.play_grid[cell] = -1;
        } else if (roll < 350 + s.special_blocks / 2) {
            stages.play_grid[cell] = creators[rng() % 4];
        } else {
            stages.play_grid[cell] = int(rng() % 58);
            if (stages.play_grid[cell] == 42 && rng() % 2) stages.play_grid[cell] = 70;
        }
        grid_state.fade_grid[cell] = int(rng() % 3) == 0 ? int(rng() % 256) : 0;
    }
    for (int slot = 0; slot < BALL_SLOTS; ++slot) {
        ball_pool.active[slot] = 0;
        ball_pool.x[slot] = 20 + int(rng() % 420);
        ball_pool.y[slot] = 20 + int(rng() % 440);
        ball_pool.dir_x[slot] = int(rng() % 4);
        ball_pool.dir_y[slot] = int(rng() % 4);
    }
    ball_pool.balls_on_screen = 0;
    for (int i = 0, slot = s.first_slot; i < s.balls && slot < BALL_SLOTS; ++i, slot += s.spacing) {
        ball_pool.active[slot] = 1;
        ++ball_pool.balls_on_screen;
    }
    run.pierce_mode = int(rng() % 2);
}

TEST_F(GridPassSlots, SameStateAndPictureAsThePlainPassFrameAfterFrame) {
    std::mt19937 rng(20240611);
    for (const Scene &s : SCENES) {
        SCOPED_TRACE(s.what);
        build_scene(s, rng);
        headless_seed_random(uint32_t(rng()));
        int most_balls = 0;
        for (int frame = 0; frame < 40; ++frame) {
            SCOPED_TRACE(frame);
            headless_clear_log();
            GameStateCopy start, plain, fast;
            copy_game_state(start);
            // Both passes draw from a black picture under the frame's fade-in blend.
            clear_screen();
            set_blend_mode(1, 200);
            run.clear_count = 0;
            grid_pass_every_slot();
            copy_game_state(plain);
            std::vector<uint32_t> plain_picture(headless_back_buffer(),
                                                headless_back_buffer() + 640 * 480);

            restore_game_state(start);
            clear_screen();
            set_blend_mode(1, 200);
            run.clear_count = 0;
            grid_pass();
            copy_game_state(fast);
            ASSERT_EQ(first_state_difference(plain, fast), "");
            ASSERT_TRUE(
                std::equal(plain_picture.begin(), plain_picture.end(), headless_back_buffer()));

            most_balls = std::max(most_balls, ball_pool.balls_on_screen);
            // On to the next frame: the balls move and bounce as in play.
            ball_pass(2, 40);
        }
        if (s.balls >= 40 && s.balls < BALL_SLOTS) {
            EXPECT_GT(most_balls, s.balls) << "the scene never created a ball";
        }
    }
}

} // namespace
