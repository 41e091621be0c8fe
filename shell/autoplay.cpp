#include "shell/autoplay.h"

#include "platform/platform.h"
#include "state/ball_pool.h"
#include "state/loop_state.h"
#include "state/progress_record.h"
#include "state/run_state.h"

namespace {

// Passes without a ball in play before the next launch, so each loss is seen.
constexpr int LAUNCH_DELAY = 20;
int passes_without_ball = 0;

bool in_play() {
    return loop.screen_state == SCREEN_STAGE_RUN || loop.screen_state == SCREEN_TEST_PLAY;
}

// The ball the paddle should meet next: the one coming down that reaches the
// paddle soonest, else the lowest one. -1 when none is in play.
int ball_to_meet() {
    int best = -1, best_passes = 0;
    for (int slot = 0; slot < BALL_SLOTS; ++slot) {
        if (ball_pool.active[slot] != 1) continue;
        int step_y = direction_step(ball_pool.dir_y[slot], run.run_speed);
        int passes = step_y > 0 ? (441 - ball_pool.y[slot]) / step_y : 10000 - ball_pool.y[slot];
        if (best < 0 || passes < best_passes) {
            best = slot;
            best_passes = passes;
        }
    }
    return best;
}

} // namespace

void autoplay_input(uint8_t *keys, int *mouse_x, int *mouse_y) {
    if (!in_play()) {
        passes_without_ball = 0;
        return;
    }
    if (keys) {
        keys[KEY_Z] = 0;
        if (ball_pool.balls_on_screen > 0 || run.clear_count >= GRID_CLEARED) {
            passes_without_ball = 0;
        } else if (++passes_without_ball >= LAUNCH_DELAY) {
            keys[KEY_Z] = 1; // one pass down: a launch
            passes_without_ball = 0;
        }
    }
    if (mouse_x && mouse_y) {
        int slot = ball_to_meet();
        if (slot < 0) {
            *mouse_x = loop.paddle_x; // keep the paddle where it is
            return;
        }
        // The paddle set now meets the ball after two more steps.
        int x = ball_pool.x[slot] + 2 * direction_step(ball_pool.dir_x[slot], run.run_speed) + 3;
        *mouse_x = x < 24 ? 24 : x > 413 ? 413 : x;
        *mouse_y = 300;
    }
}
