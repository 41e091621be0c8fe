#include "play/launch.h"

#include "platform/platform.h"
#include "play/ball_pool.h"
#include "play/run_state.h"
#include "play/score.h"
#include "play/sound_effects.h"
#include "state/asset_table.h"
#include "state/loop_state.h"
#include "state/progress_record.h"

void launch_ball(int scan_code) {
    if (loop.key_hold[scan_code] != 1) return;
    if (progress.ball_stock == 0) return;
    if (run.clear_count >= GRID_CLEARED) return;
    int slot = first_free_slot();
    if (slot == BALL_SLOTS) return;

    play_effect(asset.hane);
    // Test play fires from an endless supply. A hand-edited save may hold any
    // stock, negative ones too: the count stops at the bottom instead of wrapping.
    if (loop.screen_state != SCREEN_TEST_PLAY)
        progress.ball_stock = saturated_sum(progress.ball_stock, -1);
    put_ball_in_play(slot, loop.paddle_x - 5, 441);
    ball_pool.dir_y[slot] = DIR_BACK_FAST;
    ball_pool.dir_x[slot] = scan_code == KEY_Z ? DIR_BACK_FAST : DIR_ON_FAST;
}
