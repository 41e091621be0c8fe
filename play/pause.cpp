#include "play/pause.h"

#include "platform/language.h"
#include "platform/platform.h"
#include "play/ball_pass.h"
#include "play/grid_pass.h"
#include "play/hud.h"
#include "play/paddle.h"
#include "play/run_state.h"
#include "play/stage_look.h"
#include "state/loop_state.h"
#include "state/pause_state.h"
#include "state/progress_record.h"

const char *const paused_words = N_("一時停止中 — P で再開");

namespace {

constexpr int DIM_OPACITY = 150;
// The words, centred on the play field (its walls at x 0 and 450).
constexpr int WORDS_X = 225 - 88;
constexpr int WORDS_Y = 232;

bool pause_key_pressed() {
    return loop.key_hold[KEY_P] == 1 || loop.key_hold[KEY_PAUSE] == 1;
}

void stop_the_run() {
    pause_state.paused = 1;
    pause_state.paused_at = get_time_ms();
}

// The pierce timer measures from pierce_start: moved on by the pause's length, it
// has as much of its 5000 ms left as when the run stopped.
void let_the_run_go_on() {
    run.pierce_start += get_time_ms() - pause_state.paused_at;
    pause_state = {};
}

void draw_paused_field(int half_width, int stage_number) {
    set_blend_mode(1, loop.fade_level);
    draw_stage_look(stage_number);
    draw_balls_still();
    draw_blocks_still();
    draw_time_bar_at(pause_state.paused_at);
    draw_paddle(half_width);
    set_blend_mode(0, 0);
    bool show_high_score = stage_number >= 1 && stage_number <= LAST_STAGE;
    draw_hud_texts(show_high_score, show_high_score ? progress.high_scores[stage_number - 1] : 0);

    set_blend_mode(1, DIM_OPACITY);
    draw_box(0, 0, 640, 480, make_color(0, 0, 0), 1);
    set_blend_mode(0, 0);
    draw_text(WORDS_X, WORDS_Y, tr(paused_words), make_color(255, 255, 255), 0);
}

} // namespace

bool paused_frame(int half_width, int stage_number) {
    if (pause_key_pressed()) {
        if (pause_state.paused == 0) {
            stop_the_run();
        } else {
            let_the_run_go_on();
            return false;
        }
    }
    if (pause_state.paused == 0) return false;
    draw_paused_field(half_width, stage_number);
    return true;
}
