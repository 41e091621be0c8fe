// The menu paddle and shot, and the menu screens' own state record.
#include "shell/menu_paddle.h"

#include "platform/platform.h"
#include "shell/asset_table.h"
#include "state/loop_state.h"
#include "state/menu_state.h"

namespace {

constexpr int SHOT_STEP = 4;
constexpr int PADDLE_STEP = 6;
constexpr int PADDLE_MIN = 80;
constexpr int PADDLE_MAX = 540;
constexpr int PADDLE_HALF_SPAN = 39;
constexpr int CAP_Y = 417;

// Reads the live key state, not the hold counter, so the paddle moves on every call while a key is
// down; Right wins when both are held.
void key_step() {
    if (is_key_down(KEY_RIGHT) == 1) {
        loop.paddle_x += PADDLE_STEP;
    } else if (is_key_down(KEY_LEFT) == 1) {
        loop.paddle_x -= PADDLE_STEP;
    }
}

void keep_paddle_on_screen() {
    if (loop.paddle_x <= PADDLE_MIN) loop.paddle_x = PADDLE_MIN;
    if (loop.paddle_x >= PADDLE_MAX) loop.paddle_x = PADDLE_MAX;
}

} // namespace

void fire_menu_shot() {
    if (menu.menu_shot_active != 0) return;
    // A hold count of exactly 1 is the first pass of a press, so holding the key does not fire
    // again, and a press made during a flight is lost.
    if (loop.key_hold[KEY_Z] != 1 && loop.key_hold[KEY_X] != 1) return;
    menu.menu_shot_active = 1;
    menu.menu_shot_x = loop.paddle_x;
    menu.menu_shot_y = MENU_PADDLE_Y;
    play_sound(asset.hane, 1, 1);
}

void fly_menu_shot() {
    if (menu.menu_shot_active != 1) return;
    draw_image(menu.menu_shot_x, menu.menu_shot_y, asset.tamat[0], 1);
    menu.menu_shot_y -= SHOT_STEP;
    // From 420 in steps of 4, the shot is last drawn at -8, then reaches -12 and frees the slot
    // for the next one.
    if (menu.menu_shot_y <= MENU_SHOT_SPENT_Y) menu.menu_shot_active = 0;
}

void draw_menu_paddle() {
    for (int i = 0; i <= PADDLE_HALF_SPAN; ++i) {
        draw_image(loop.paddle_x + i, MENU_PADDLE_Y, asset.tamat[3], 1);
        draw_image(loop.paddle_x - i, MENU_PADDLE_Y, asset.tamat[3], 1);
    }
    draw_image(loop.paddle_x + PADDLE_HALF_SPAN, CAP_Y, asset.tamat[2], 1);
    draw_image(loop.paddle_x - PADDLE_HALF_SPAN, CAP_Y, asset.tamat[2], 1);
}

void steer_menu_paddle() {
    if (mouse_has_moved()) loop.control_mode = 1;
    // A fresh press beats mouse movement in the same pass; a key merely held loses control once
    // the mouse moves, until it is pressed anew.
    if (loop.key_hold[KEY_RIGHT] == 1 || loop.key_hold[KEY_LEFT] == 1) {
        loop.control_mode = 0;
        key_step();
    } else if (loop.control_mode == 0) {
        key_step();
    } else if (loop.control_mode == 1) {
        loop.paddle_x = loop.mouse_x;
    }
    keep_paddle_on_screen();
}

bool menu_shot_hits(const TargetArea &area) {
    return menu.menu_shot_x >= area.left && menu.menu_shot_x <= area.right &&
           menu.menu_shot_y >= area.top && menu.menu_shot_y <= area.bottom;
}

void spend_menu_shot() {
    // The active flag stays set, so no new shot can leave until fly_menu_shot has run again and
    // cleared it.
    menu.menu_shot_y = MENU_SHOT_SPENT_Y;
}
