#include "play/ball_pass.h"

#include "play/ball_pool.h"
#include "play/run_state.h"
#include "play/sound_effects.h"
#include "state/asset_table.h"
#include "state/loop_state.h"

namespace {

void draw_ball(int slot) {
    ImageHandle picture = run.pierce_mode == 1 ? asset.tamat[1] : asset.tamat[0];
    draw_image(ball_pool.x[slot], ball_pool.y[slot], picture, 1);
}

void move_ball(int slot, int speed) {
    ball_pool.x[slot] += direction_step(ball_pool.dir_x[slot], speed);
    ball_pool.y[slot] += direction_step(ball_pool.dir_y[slot], speed);
}

// The walls only turn the ball; it may stand a few pixels beyond them for a frame.
void turn_at_walls(int slot) {
    if (ball_pool.x[slot] >= RIGHT_WALL_X) {
        play_effect(asset.hane);
        ball_pool.dir_x[slot] = get_random(1);
    }
    if (ball_pool.x[slot] <= LEFT_WALL_X) {
        play_effect(asset.hane);
        ball_pool.dir_x[slot] = 2 + get_random(1);
    }
    if (ball_pool.y[slot] <= TOP_WALL_Y) {
        play_effect(asset.hane);
        ball_pool.dir_y[slot] = 2 + get_random(1);
    }
}

// The paddle reaches 8 pixels past its half-width on the left and 15 on the right.
// A ball is sent up on every frame it lingers in the band, and a held arrow steers it.
void bounce_on_paddle(int slot, int half_width) {
    int x = ball_pool.x[slot];
    int y = ball_pool.y[slot];
    if (y < PADDLE_BAND_TOP || y > PADDLE_BAND_BOTTOM) return;
    int64_t left = int64_t(loop.paddle_x) - half_width - 8;
    int64_t right = int64_t(loop.paddle_x) + half_width + 15;
    if (x < left || x > right) return;
    play_effect(asset.hane);
    if (is_key_down(KEY_RIGHT) == 1) {
        ball_pool.dir_x[slot] = DIR_ON_FAST;
    } else if (is_key_down(KEY_LEFT) == 1) {
        ball_pool.dir_x[slot] = DIR_BACK_FAST;
    }
    ball_pool.dir_y[slot] = DIR_BACK_FAST;
}

void lose_fallen_ball(int slot) {
    if (ball_pool.y[slot] >= BALL_LOST_Y) take_ball_out_of_play(slot);
}

} // namespace

void ball_pass(int speed, int half_width) {
    for (int slot = 0; slot < BALL_SLOTS; ++slot) {
        if (ball_pool.active[slot] != 1) continue;
        draw_ball(slot);
        move_ball(slot, speed);
        turn_at_walls(slot);
        bounce_on_paddle(slot, half_width);
        lose_fallen_ball(slot);
    }
}

void draw_balls_still() {
    for (int slot = 0; slot < BALL_SLOTS; ++slot)
        if (ball_pool.active[slot] == 1) draw_ball(slot);
}
