#include "platform/platform.h"
#include "play/ball_pass.h"
#include "play/ball_pool.h"
#include "play/grid_pass.h"
#include "play/hud.h"
#include "play/launch.h"
#include "play/paddle.h"
#include "play/pause.h"
#include "play/run_state.h"
#include "play/sound_effects.h"
#include "play/stage_end.h"
#include "play/stage_look.h"
#include "state/asset_table.h"
#include "state/loop_state.h"
#include "state/menu_state.h"
#include "state/pause_state.h"
#include "state/progress_record.h"

namespace {

constexpr int FULL_FADE = 255;
constexpr int FADE_STEP = 5;

bool has_high_score(int stage_number) {
    return stage_number >= 1 && stage_number <= LAST_STAGE;
}

// Raised in the frame the score passes them; nothing is written to disk here.
void raise_best_scores(int stage_number) {
    if (has_high_score(stage_number)) {
        int32_t &best = progress.high_scores[stage_number - 1];
        if (run.score > best) best = run.score;
    }
    if (run.score > progress.overall_best) progress.overall_best = run.score;
}

void fade_in_play_field() {
    if (loop.fade_level < FULL_FADE) loop.fade_level += FADE_STEP;
}

} // namespace

void begin_stage_run() {
    play_effect(asset.koukaonn01);
    run.stock_at_start = progress.ball_stock;
    menu.menu_shot_y = -9;
    loop.screen_state = SCREEN_STAGE_RUN;
    loop.fade_level = 0;
    run.score = 0;
    ball_pool.balls_on_screen = 0;
    run.end_latch = 1;
    pause_state = {};
    for (int slot = 0; slot < BALL_SLOTS; ++slot)
        ball_pool.active[slot] = 0;
    stop_music(asset.fil_mid);
}

void play_frame(int speed, int half_width, int stage_number) {
    if (paused_frame(half_width, stage_number)) return;
    run.clear_count = 0;

    // The play field fades in; a ghost block drawn in the grid pass may switch the
    // blend off early for the rest of it.
    set_blend_mode(1, loop.fade_level);
    draw_stage_look(stage_number);
    ball_pass(speed, half_width);
    grid_pass();
    update_pierce_timer();
    draw_time_bar();
    draw_paddle(half_width);
    set_blend_mode(0, 0);
    fade_in_play_field();

    control_paddle(half_width);
    launch_ball(KEY_Z);
    launch_ball(KEY_X);

    bool show_high_score = has_high_score(stage_number);
    draw_hud_texts(show_high_score, show_high_score ? progress.high_scores[stage_number - 1] : 0);
    raise_best_scores(stage_number);

    // Space leaves at once, but a run that is already won or lost ends the way its
    // banner would: a cleared stage stays cleared even when its last ball was lost
    // in the same frame, and a failed run comes back with a fresh stock.
    bool leaving = loop.key_hold[KEY_SPACE] == 1;
    if (run.clear_count >= GRID_CLEARED) {
        cleared_frame(stage_number, leaving);
    } else if (ball_pool.balls_on_screen == 0 && progress.ball_stock == 0) {
        failed_frame(leaving);
    } else if (leaving) {
        leave_run();
    }
}
