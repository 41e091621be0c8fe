/*
 * Draws the texts and pierce bar beside the field and runs the timer behind the bar. The bar's
 * length comes from run.pierce_start alone, so update_pierce_timer goes before draw_time_bar in a
 * frame. The colour is run.hud_colour, which the stage look sets earlier.
 */
#include "play/hud.h"

#include <cstdint>

#include "platform/language.h"
#include "platform/platform.h"
#include "play/ball_pool.h"
#include "play/run_state.h"
#include "state/progress_record.h"

namespace {

constexpr int HUD_X = 450;

// The clock wraps around at 2^32: differences are taken on the raw values and
// read as signed.
int32_t clock_difference(uint32_t later, uint32_t earlier) {
    // Unsigned subtraction wraps, so readings on both sides of the wrap still work: 5 - 4294967290
    // gives 11.
    return int32_t(later - earlier);
}

void draw_label(int y, const char *text) {
    draw_text(HUD_X, y, text, run.hud_colour, 0);
}

// The fire keys as the player has bound them; with the usual keys the line is the
// game's own.
void draw_fire_keys_line() {
    int right = key_binding(KEY_X), left = key_binding(KEY_Z);
    if (right == KEY_X && left == KEY_Z) {
        draw_label(300, tr("XかZで玉発射！"));
        return;
    }
    // The right key fills the first %s, so a translation has to keep that order.
    draw_text_format(HUD_X, 300, run.hud_colour, tr("%sか%sで玉発射！"), key_label(right),
                     key_label(left));
}

} // namespace

void update_pierce_timer() {
    bool just_ended = false;
    if (run.pierce_mode == 1 && clock_difference(get_time_ms(), run.pierce_start) >= PIERCE_MS) {
        run.pierce_mode = 0;
        run.pierce_start = get_time_ms();
        just_ended = true;
    }
    // Skipped in the call that ended the mode, or it would overwrite the pierce_start just set.
    if (run.pierce_mode == 0 && !just_ended) run.pierce_start = get_time_ms() - PIERCE_MS;
}

void draw_time_bar() {
    draw_time_bar_at(get_time_ms());
}

void draw_time_bar_at(uint32_t now) {
    draw_box(TIME_BAR_LEFT, TIME_BAR_TOP, TIME_BAR_RIGHT, TIME_BAR_BOTTOM, run.hud_colour, 0);
    int64_t left_ms = clock_difference(run.pierce_start, now);
    // left_ms is minus the time elapsed, so the right edge moves left from 625: after 2000 ms it
    // is 625 - 2000 * 175 / 5000 = 555.
    int64_t filled_to = TIME_BAR_RIGHT + left_ms * (TIME_BAR_RIGHT - TIME_BAR_LEFT) / PIERCE_MS;
    draw_box(TIME_BAR_LEFT, TIME_BAR_TOP, int(filled_to), TIME_BAR_BOTTOM, run.hud_colour, 1);
}

void draw_hud_texts(bool show_high_score, int high_score) {
    draw_label(25, tr("残りの玉の数"));
    draw_text_format(HUD_X, 50, run.hud_colour, tr("%d個"), progress.ball_stock);
    draw_label(75, tr("スコア"));
    draw_text_format(HUD_X, 100, run.hud_colour, "%d", run.score);
    draw_label(125, tr("ハイスコア"));
    if (show_high_score) draw_text_format(HUD_X, 150, run.hud_colour, "%d", high_score);
    draw_label(175, tr("総合ベスト"));
    draw_text_format(HUD_X, 200, run.hud_colour, "%d", progress.overall_best);
    draw_label(225, tr("画面上の玉の数"));
    draw_text_format(HUD_X, 250, run.hud_colour, "%d", ball_pool.balls_on_screen);
    draw_fire_keys_line();
    draw_label(325, tr("スペースキーで戻る"));
}
