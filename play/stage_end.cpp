#include "play/stage_end.h"

#include "platform/platform.h"
#include "play/ball_pool.h"
#include "play/run_state.h"
#include "play/score.h"
#include "play/sound_effects.h"
#include "state/asset_table.h"
#include "state/loop_state.h"
#include "state/menu_state.h"
#include "state/progress_record.h"

namespace {

constexpr int STAFF_ROLL_START_Y = 480;

// A sound that could not be loaded answers -1 and would never finish: only a
// sound that is really playing holds the banner.
bool still_sounding(SoundHandle sound) {
    return is_sound_playing(sound) == 1;
}

void back_to_stage_select() {
    loop.fade_level = 0;
    loop.music_started = 0;
    loop.screen_state = SCREEN_STAGE_SELECT;
}

// After the clear every ball sinks fast until the ball pass loses it.
void sink_balls() {
    for (int slot = 0; slot < BALL_SLOTS; ++slot) {
        if (ball_pool.active[slot] != 1) continue;
        ball_pool.y[slot] += 5;
        ball_pool.dir_y[slot] = DIR_ON_FAST;
    }
}

void start_staff_roll() {
    loop.screen_state = SCREEN_STAFF_ROLL;
    menu.staff_roll_y = STAFF_ROLL_START_Y;
    play_music(asset.end_mid, 3);
}

} // namespace

void leave_run() {
    progress.ball_stock = run.stock_at_start;
    loop.music_started = 0;
    loop.screen_state = SCREEN_STAGE_SELECT;
    loop.fade_level = 0;
}

void cleared_frame(int stage_number, bool leaving) {
    bool test_play = stage_number == TEST_PLAY_STAGE;
    if (run.end_latch == 1) {
        play_effect(asset.kuria);
        run.end_latch = 0;
        // The balls still in play go back into the stock, once (test play keeps none).
        if (!test_play) {
            progress.ball_stock = saturated_sum(progress.ball_stock, ball_pool.balls_on_screen);
        }
    }
    sink_balls();
    if (leaving || !still_sounding(asset.kuria)) {
        // A stage won with its last ball leaves nothing to play the next one with:
        // the player comes back with a fresh stock, as after a failure.
        if (progress.ball_stock == 0) progress.ball_stock = FRESH_STOCK;
        if (stage_number == LAST_STAGE) {
            start_staff_roll();
        } else {
            back_to_stage_select();
            if (stage_number >= 1 && stage_number < LAST_STAGE) progress.unlocked[stage_number] = 1;
        }
    }
    draw_image(0, BANNER_Y, asset.mes[0], 1);
}

void failed_frame(bool leaving) {
    if (run.end_latch == 1) {
        play_effect(asset.game);
        run.end_latch = 0;
    }
    if (leaving || !still_sounding(asset.game)) {
        back_to_stage_select();
        progress.ball_stock = FRESH_STOCK;
    }
    draw_image(0, BANNER_Y, asset.mes[1], 1);
}
