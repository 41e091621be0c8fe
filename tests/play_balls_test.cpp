// Balls, walls, paddle and launches in play.
#include <gtest/gtest.h>

#include "play/ball_pass.h"
#include "play/ball_pool.h"
#include "play/launch.h"
#include "play/paddle.h"
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "shell/progress.h"
#include "state/loop_state.h"
#include "tests/play_fixture.h"

using namespace play_test;

namespace {

class PlayBalls : public PlayTest {};

// The direction codes and speed go in; dx and dy are the signed steps expected from one pass, so y
// grows downward as on the screen.
struct StepCase {
    int dir_x, dir_y, speed;
    int dx, dy;
};

TEST_F(PlayBalls, EachDirectionCodeMovesByItsStep) {
    // Codes 0 and 1 step towards smaller coordinates, 2 and 3 towards larger ones; the odd codes
    // go one pixel further than the speed. At speed 4, x code 1 gives -(4 + 1) = -5 and y code 3
    // gives +5, while code 2 on both axes gives 4 and 4.
    const StepCase cases[] = {
        {0, 0, 1, -1, -1}, {3, 1, 1, 2, -2}, {1, 3, 4, -5, 5},
        {2, 2, 4, 4, 4},   {2, 0, 7, 7, -7}, {1, 2, 6, -7, 6},
    };
    for (const StepCase &c : cases) {
        // Slot 0 is placed anew for each case, far enough from the walls and the paddle's band
        // that nothing but the step itself changes the position.
        place_ball(0, 200, 200, c.dir_x, c.dir_y);
        ball_pass(c.speed, 50);
        EXPECT_EQ(ball_pool.x[0], 200 + c.dx) << c.dir_x << "," << c.dir_y << " s" << c.speed;
        EXPECT_EQ(ball_pool.y[0], 200 + c.dy) << c.dir_x << "," << c.dir_y << " s" << c.speed;
    }
}

// The randoms are the picks queued for the turns, one for each wall hit, and empty where no turn
// is expected. The wanted position is that after the step, which is still taken with the old
// direction.
struct WallCase {
    int x, y, dir_x, dir_y;
    std::vector<int> randoms;
    int want_dir_x, want_dir_y, want_x, want_y, bounces;
};

// The walls only turn a ball, never push it back, and each turn sounds.
TEST_F(PlayBalls, WallsTurnOneAxisEach) {
    // The walls are tested after the step: a ball turns from x 413 up on the right, and from 24
    // down on the left and at the top. The new code is the pick plus 0 at the right wall, plus 2
    // at the others. In the corner the x axis draws first, so picks {1, 0} give 2 + 1 = 3 for x
    // and 2 + 0 = 2 for y.
    const WallCase cases[] = {
        {412, 200, 2, 2, {1}, 1, 2, 413, 201, 1}, // right wall: 0 or 1
        {412, 200, 2, 2, {0}, 0, 2, 413, 201, 1}, //
        {411, 200, 2, 2, {}, 2, 2, 412, 201, 0},  // one short of it
        {25, 200, 0, 2, {0}, 2, 2, 24, 201, 1},   // left wall: 2 or 3
        {25, 200, 1, 2, {1}, 3, 2, 23, 201, 1},   //
        {26, 200, 0, 2, {}, 0, 2, 25, 201, 0},    //
        {200, 25, 2, 0, {1}, 2, 3, 201, 24, 1},   // top wall: 2 or 3
        {200, 26, 2, 0, {}, 2, 0, 201, 25, 0},    //
        {25, 25, 0, 0, {1, 0}, 3, 2, 24, 24, 2},  // corner: both axes
        {500, 200, 2, 2, {0}, 0, 2, 501, 201, 1}, // far beyond: still turned only
    };
    for (const WallCase &c : cases) {
        headless_clear_log();
        place_ball(0, c.x, c.y, c.dir_x, c.dir_y);
        headless_queue_random(c.randoms);
        ball_pass(1, 50);
        EXPECT_EQ(ball_pool.dir_x[0], c.want_dir_x) << c.x << "," << c.y;
        EXPECT_EQ(ball_pool.dir_y[0], c.want_dir_y) << c.x << "," << c.y;
        EXPECT_EQ(ball_pool.x[0], c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(ball_pool.y[0], c.want_y) << c.x << "," << c.y;
        // A list of as many hane entries as there are bounces, so the corner must sound twice and
        // a miss must leave the log empty.
        EXPECT_EQ(sounds_played(), std::vector<int>(c.bounces, asset.hane)) << c.x << "," << c.y;
    }
}

struct PaddleCase {
    int x, y; // where the ball stands after its step
    bool bounces;
};

// Paddle at 200 with half-width 50: the window reaches 8 past the body on the
// left and 15 on the right, over y 441 to 460.
TEST_F(PlayBalls, PaddleWindowEdges) {
    // The edges are inclusive: 200 - 50 - 8 = 142 and 200 + 50 + 15 = 265 still bounce, while 141
    // and 266 do not. The last two cases check opposite corners of the window.
    const PaddleCase cases[] = {
        {142, 450, true}, {141, 450, false}, {265, 450, true}, {266, 450, false},
        {200, 441, true}, {200, 440, false}, {200, 460, true}, {200, 461, false},
        {142, 441, true}, {265, 460, true},
    };
    loop.paddle_x = 200;
    for (const PaddleCase &c : cases) {
        headless_clear_log();
        place_ball(0, c.x - 1, c.y - 1, 2, 2); // one step right and down at speed 1
        ball_pass(1, 50);
        // A bounce sets the y code to 1, upward at speed plus one; a miss keeps the 2 the ball
        // fell with. The x code stays 2 either way because no arrow is held.
        EXPECT_EQ(ball_pool.dir_y[0], c.bounces ? 1 : 2) << c.x << "," << c.y;
        EXPECT_EQ(ball_pool.dir_x[0], 2) << c.x << "," << c.y;
        EXPECT_EQ(sounds_played().size(), c.bounces ? 1u : 0u) << c.x << "," << c.y;
        EXPECT_EQ(ball_pool.active[0], 1);
    }
}

TEST_F(PlayBalls, PaddleBounceSteersWithHeldArrows) {
    struct Case {
        std::vector<int> keys;
        int want_dir_x;
    };
    // Right gives x code 3 and left gives 1, both the faster codes; with both held right wins, and
    // with none the ball keeps its own. The left-only case follows the right-only one, so it also
    // relies on hold_keys replacing the earlier set.
    const Case cases[] = {{{KEY_RIGHT}, 3}, {{KEY_LEFT}, 1}, {{KEY_LEFT, KEY_RIGHT}, 3}, {{}, 2}};
    loop.paddle_x = 200;
    for (const Case &c : cases) {
        hold_keys(c.keys);
        place_ball(0, 199, 449, 2, 2);
        ball_pass(1, 50);
        EXPECT_EQ(ball_pool.dir_x[0], c.want_dir_x);
        EXPECT_EQ(ball_pool.dir_y[0], 1);
    }
}

// At the right wall inside the paddle's band both steps turn the ball; the
// paddle's steering comes later and wins.
TEST_F(PlayBalls, PaddleSteeringOverridesTheRightWall) {
    // With half-width 50 the paddle's window runs from 302 to 425, so a ball stepping from 412 to
    // 413 meets the right wall and the paddle in the same pass.
    loop.paddle_x = 360;
    hold_keys({KEY_RIGHT});
    place_ball(0, 412, 449, 2, 2);
    // The wall's pick of 0 would leave x code 0; the 3 expected below can only come from the
    // paddle's steering. Both turns still sound, hence two entries.
    headless_queue_random({0});
    ball_pass(1, 50);
    EXPECT_EQ(ball_pool.dir_x[0], 3);
    EXPECT_EQ(ball_pool.dir_y[0], 1);
    EXPECT_EQ(sounds_played(), std::vector<int>(2, asset.hane));

    hold_keys({});
    place_ball(0, 412, 449, 2, 2);
    headless_queue_random({1});
    ball_pass(1, 50);
    EXPECT_EQ(ball_pool.dir_x[0], 1) << "no arrow: the wall's pick stays";
}

// A ball leaving the paddle stays in the band for a few frames and is sent up,
// with its sound, on each of them.
TEST_F(PlayBalls, BallLingeringInPaddleBandBouncesEveryFrame) {
    loop.paddle_x = 200;
    // The ball already moves up with y code 1, two pixels a frame, so the repeated bounce changes
    // no direction and shows only in the sounds.
    place_ball(0, 200, 455, 2, 1);
    for (int frame = 0; frame < 3; ++frame)
        ball_pass(1, 50); // 453, 451, 449
    EXPECT_EQ(sounds_played(), std::vector<int>(3, asset.hane));
}

TEST_F(PlayBalls, BallIsLostAtTheBottomAndKeepsItsSlotValues) {
    place_ball(0, 100, 478, 3, 2);
    // A second ball well inside the field, so that the count must fall to exactly one when the
    // first is lost.
    place_ball(1, 100, 300, 0, 0);
    ball_pass(1, 50);
    EXPECT_EQ(ball_pool.active[0], 1); // 479
    ball_pass(1, 50);
    EXPECT_EQ(ball_pool.active[0], 0); // 480
    EXPECT_EQ(ball_pool.balls_on_screen, 1);
    // Two passes of x code 3 at speed 1 move it 2 pixels each, 100 to 104. Losing the ball clears
    // its active flag but leaves position and direction as they were at the last step.
    EXPECT_EQ(ball_pool.x[0], 104);
    EXPECT_EQ(ball_pool.y[0], 480);
    EXPECT_EQ(ball_pool.dir_x[0], 3);
    EXPECT_EQ(ball_pool.dir_y[0], 2);
}

TEST_F(PlayBalls, BallIsDrawnWhereItStoodBeforeMoving) {
    // Slot 3 with the slots before it empty: the pass must not stop at the first free one.
    place_ball(3, 100, 200, 2, 2);
    ball_pass(2, 50);
    // Pierce mode changes the picture from tamat[0] to tamat[1]. The second draw is at 102, where
    // the first pass left the ball, not at 104, where the second pass takes it.
    run.pierce_mode = 1;
    ball_pass(2, 50);
    std::vector<LogEntry> draws = images_drawn();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].handle, asset.tamat[0]);
    EXPECT_EQ(draws[0].x, 100);
    EXPECT_EQ(draws[0].y, 200);
    EXPECT_EQ(draws[0].transparent, 1);
    EXPECT_EQ(draws[1].handle, asset.tamat[1]);
    EXPECT_EQ(draws[1].x, 102);
}

TEST_F(PlayBalls, PaddleIsClampedIntoTheField) {
    struct Case {
        int half_width, mouse_x, want;
    };
    // The paddle's centre stays between 25 + half-width and 410 - half-width, so the limits move
    // with its size: 75 to 360 for 50, and 25 to 410 for 0. A half-width of 190 raises the lower
    // limit to 215, which lifts a mouse at 200.
    const Case cases[] = {{50, 10, 75}, {50, 500, 360}, {50, 75, 75},
                          {50, 76, 76}, {50, 360, 360}, {50, 359, 359},
                          {0, -40, 25}, {0, 700, 410},  {190, 200, 215}};
    for (const Case &c : cases) {
        loop.control_mode = 1;
        // Position and sample are equal, so the mouse counts as resting; mode 1 alone makes the
        // paddle follow it.
        loop.mouse_x = loop.mouse_sample_x = c.mouse_x;
        control_paddle(c.half_width);
        EXPECT_EQ(loop.paddle_x, c.want) << c.half_width << " " << c.mouse_x;
    }
}

// The mouse has moved when mouse_x differs from sample_x. A hold counter of 1 is a fresh press, a
// larger one a key held on. Mode 0 is steered by the arrows and 1 by the mouse; in 2 neither moves
// the paddle.
struct ControlCase {
    const char *what;
    int mode_before;
    int mouse_x, sample_x;
    int hold_right, hold_left; // KeyHoldCounters
    std::vector<int> live;     // keys down now
    int want_mode, want_paddle;
};

TEST_F(PlayBalls, MouseAndArrowsTakeTheirTurns) {
    // A fresh arrow is decided first and sets mode 0, then a moved mouse sets mode 1, and
    // otherwise the mode stays. The paddle moves in the same call by the mode just chosen: to the
    // mouse's x, or 6 pixels from 200, giving 206 or 194.
    const ControlCase cases[] = {
        {"moved mouse takes over", 0, 150, 100, 0, 0, {}, 1, 150},
        {"resting mouse still steers in mouse mode", 1, 150, 150, 0, 0, {}, 1, 150},
        {"fresh arrow beats a moved mouse", 1, 150, 100, 1, 0, {KEY_RIGHT}, 0, 206},
        {"fresh left arrow", 1, 150, 150, 0, 1, {KEY_LEFT}, 0, 194},
        {"held arrow in key mode", 0, 150, 150, 9, 0, {KEY_RIGHT}, 0, 206},
        {"right wins when both are held", 0, 150, 150, 5, 5, {KEY_RIGHT, KEY_LEFT}, 0, 206},
        {"held arrow does not win back a moved mouse", 0, 150, 100, 9, 0, {KEY_RIGHT}, 1, 150},
        {"settings cursor left in the mode: no move", 2, 150, 150, 0, 0, {KEY_RIGHT}, 2, 200},
        {"key mode, no key: no move", 0, 150, 150, 0, 0, {}, 0, 200},
    };
    for (const ControlCase &c : cases) {
        hold_keys(c.live);
        loop.paddle_x = 200;
        loop.control_mode = c.mode_before;
        loop.mouse_x = c.mouse_x;
        loop.mouse_sample_x = c.sample_x;
        // Equal y values leave x as the only sign of a moved mouse in these cases.
        loop.mouse_y = loop.mouse_sample_y = 300;
        loop.key_hold[KEY_RIGHT] = c.hold_right;
        loop.key_hold[KEY_LEFT] = c.hold_left;
        control_paddle(50);
        EXPECT_EQ(loop.control_mode, c.want_mode) << c.what;
        EXPECT_EQ(loop.paddle_x, c.want_paddle) << c.what;
    }
}

TEST_F(PlayBalls, MouseMovedOnlyVerticallyAlsoTakesOver) {
    loop.control_mode = 0;
    loop.mouse_x = loop.mouse_sample_x = 180;
    // Only y differs from its sample, yet the mode changes and the paddle goes to the unchanged
    // mouse x.
    loop.mouse_y = 10;
    loop.mouse_sample_y = 20;
    control_paddle(50);
    EXPECT_EQ(loop.control_mode, 1);
    EXPECT_EQ(loop.paddle_x, 180);
}

TEST_F(PlayBalls, PaddleIsDrawnFromSlicesAndCaps) {
    loop.paddle_x = 200;
    draw_paddle(3);
    std::vector<LogEntry> draws = images_drawn();
    ASSERT_EQ(draws.size(), 8u);
    // Half-width 3 draws three pairs of slices at 200 + i and 200 - i for i from 0 to 2, so the
    // first pair falls on the same spot. The two caps follow at 200 + 3 and 200 - 3, three pixels
    // higher than the body.
    const int body_x[] = {200, 200, 201, 199, 202, 198};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(draws[i].handle, asset.tamat[3]);
        EXPECT_EQ(draws[i].x, body_x[i]);
        EXPECT_EQ(draws[i].y, 450);
    }
    EXPECT_EQ(draws[6].handle, asset.tamat[2]);
    EXPECT_EQ(draws[6].x, 203);
    EXPECT_EQ(draws[6].y, 447);
    EXPECT_EQ(draws[7].x, 197);

    headless_clear_log();
    // At half-width 0 no slices are drawn, and both caps land on the centre.
    draw_paddle(0);
    draws = images_drawn();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].handle, asset.tamat[2]);
    EXPECT_EQ(draws[0].x, 200);
    EXPECT_EQ(draws[1].x, 200);
}

struct LaunchCase {
    const char *what;
    int stock, balls_in_play, clear_count, hold_z, hold_x, screen;
    int want_fired, want_stock;
};

TEST_F(PlayBalls, LaunchRulesAndRefusals) {
    // A key fires only when its counter is exactly 1, the stock is not empty, the pool has room
    // and clear_count is at most 360. Test play fires without using up the stock, but an empty
    // stock still refuses there.
    const LaunchCase cases[] = {
        {"Z fires", 5, 0, 0, 1, 0, SCREEN_STAGE_RUN, 1, 4},
        {"X fires", 5, 0, 0, 0, 1, SCREEN_STAGE_RUN, 1, 4},
        {"both fire", 5, 0, 0, 1, 1, SCREEN_STAGE_RUN, 2, 3},
        {"both with one ball: only Z", 1, 0, 0, 1, 1, SCREEN_STAGE_RUN, 1, 0},
        {"empty stock", 0, 0, 0, 1, 1, SCREEN_STAGE_RUN, 0, 0},
        {"held key", 5, 0, 0, 2, 7, SCREEN_STAGE_RUN, 0, 5},
        {"pool full", 5, 500, 0, 1, 1, SCREEN_STAGE_RUN, 0, 5},
        {"stage cleared", 5, 0, 361, 1, 0, SCREEN_STAGE_RUN, 0, 5},
        {"one short of cleared", 5, 0, 360, 1, 0, SCREEN_STAGE_RUN, 1, 4},
        {"test play keeps the stock", 5, 0, 0, 1, 1, SCREEN_TEST_PLAY, 2, 5},
        {"test play with none", 0, 0, 0, 1, 1, SCREEN_TEST_PLAY, 0, 0},
    };
    for (const LaunchCase &c : cases) {
        // The balls launched in the case before must be gone, since the count checked below is the
        // balls placed here plus those fired. It comes before clear_count is set so that it cannot
        // wipe the case's value.
        reset_run_state();
        headless_clear_log();
        for (int i = 0; i < c.balls_in_play; ++i)
            place_ball(i, 100, 100, 0, 0);
        progress.ball_stock = c.stock;
        run.clear_count = c.clear_count;
        loop.screen_state = c.screen;
        loop.key_hold[KEY_Z] = c.hold_z;
        loop.key_hold[KEY_X] = c.hold_x;
        // Z goes first, so it takes the ball when the stock holds just one.
        launch_ball(KEY_Z);
        launch_ball(KEY_X);
        EXPECT_EQ(ball_pool.balls_on_screen, c.balls_in_play + c.want_fired) << c.what;
        EXPECT_EQ(progress.ball_stock, c.want_stock) << c.what;
        EXPECT_EQ(sounds_played(), std::vector<int>(c.want_fired, asset.hane)) << c.what;
    }
}

TEST_F(PlayBalls, LaunchedBallsStartAbovePaddleInLowestFreeSlots) {
    loop.paddle_x = 180;
    progress.ball_stock = 9;
    // Slots 0 and 2 are taken, so Z must fill 1 and X must fill 3.
    place_ball(0, 100, 100, 0, 0);
    place_ball(2, 100, 100, 0, 0);
    loop.key_hold[KEY_Z] = 1;
    loop.key_hold[KEY_X] = 1;
    launch_ball(KEY_Z);
    launch_ball(KEY_X);
    EXPECT_EQ(ball_pool.active[1], 1);
    // The ball starts 5 left of the paddle's centre, 180 - 5 = 175. Both keys send it up; Z sends
    // it left with x code 1, X right with 3.
    EXPECT_EQ(ball_pool.x[1], 175);
    EXPECT_EQ(ball_pool.y[1], 441);
    EXPECT_EQ(ball_pool.dir_x[1], 1);
    EXPECT_EQ(ball_pool.dir_y[1], 1);
    EXPECT_EQ(ball_pool.active[3], 1);
    EXPECT_EQ(ball_pool.dir_x[3], 3);
    EXPECT_EQ(ball_pool.dir_y[3], 1);
    // Its first step takes it out of the paddle's band: no bounce.
    headless_clear_log();
    ball_pass(1, 50);
    EXPECT_EQ(ball_pool.y[1], 439);
    EXPECT_EQ(ball_pool.dir_y[1], 1);
    EXPECT_TRUE(sounds_played().empty());
}

TEST_F(PlayBalls, FirstFreeSlotSearchesUpward) {
    EXPECT_EQ(first_free_slot(), 0);
    for (int i = 0; i < BALL_SLOTS; ++i)
        place_ball(i, 100, 100, 0, 0);
    // A full pool gives BALL_SLOTS, one past the last slot, so a caller must check the result
    // before using it as an index.
    EXPECT_EQ(first_free_slot(), BALL_SLOTS);
    // The higher slot is freed first and the lower one last, and the lowest free index wins. Only
    // the active flags are changed here, so the search must go by them and not by the ball count.
    ball_pool.active[321] = 0;
    ball_pool.active[77] = 0;
    EXPECT_EQ(first_free_slot(), 77);
}

} // namespace
