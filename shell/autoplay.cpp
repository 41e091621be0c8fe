#include "shell/autoplay.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "state/ball_pool.h"
#include "state/loop_state.h"
#include "state/menu_state.h"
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

// The recording scripts cannot see the game's pace (a loaded machine runs fewer
// passes a second): where ZORUTEKA_AUTOPLAY_STATUS names a file, it always holds
// "screen ready paddle_x shot scroll" (ready 1 once the screen has faded in, shot 1
// while a menu shot flies, scroll the stage strip's), rewritten when any changes.
void write_status() {
    static const char *path = std::getenv("ZORUTEKA_AUTOPLAY_STATUS");
    static int last[5] = {-1, -1, -1, -1, -1};
    if (!path) return;
    int now[5] = {loop.screen_state, loop.fade_level >= 255 ? 1 : 0, loop.paddle_x,
                  menu.menu_shot_active, menu.stage_scroll};
    bool same = true;
    for (int i = 0; i < 5; ++i) {
        same = same && now[i] == last[i];
        last[i] = now[i];
    }
    if (same) return;
    if (FILE *f = std::fopen(path, "w")) {
        std::fprintf(f, "%d %d %d %d %d\n", now[0], now[1], now[2], now[3], now[4]);
        std::fclose(f);
    }
}

} // namespace

void autoplay_input(uint8_t *keys, int *mouse_x, int *mouse_y) {
    if (keys) write_status();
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
        // Told to miss (for recording a lost stage): as far from the ball as it goes.
        static const bool miss = std::getenv("ZORUTEKA_AUTOPLAY_MISS") != nullptr;
        if (miss) x = x < 217 ? 413 : 24;
        *mouse_x = x < 24 ? 24 : x > 413 ? 413 : x;
        *mouse_y = 300;
    }
}
