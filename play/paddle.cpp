#include "play/paddle.h"

#include <cstdint>

#include "platform/platform.h"
#include "state/asset_table.h"
#include "state/loop_state.h"

namespace {

constexpr int CONTROL_ARROWS = 0;
constexpr int CONTROL_MOUSE = 1;

void steer_with_arrows() {
    if (is_key_down(KEY_RIGHT) == 1) {
        loop.paddle_x += PADDLE_KEY_STEP;
    } else if (is_key_down(KEY_LEFT) == 1) {
        loop.paddle_x -= PADDLE_KEY_STEP;
    }
}

// The window is not symmetric: the right end is held 15 pixels further from the wall.
void keep_paddle_in_field(int half_width) {
    int64_t centre = loop.paddle_x;
    if (centre - half_width <= 25) {
        loop.paddle_x = half_width + 25;
    } else if (centre + half_width + 15 >= 425) {
        loop.paddle_x = 410 - half_width;
    }
}

} // namespace

// A moved mouse takes the paddle back for as long as it differs from its 32-pass
// sample; a fresh arrow press takes it for the keys, at least for this frame.
void control_paddle(int half_width) {
    if (mouse_has_moved()) loop.control_mode = CONTROL_MOUSE;
    bool arrow_pressed = loop.key_hold[KEY_RIGHT] == 1 || loop.key_hold[KEY_LEFT] == 1;
    if (arrow_pressed) {
        loop.control_mode = CONTROL_ARROWS;
        steer_with_arrows();
    } else if (loop.control_mode == CONTROL_MOUSE) {
        loop.paddle_x = loop.mouse_x;
    } else if (loop.control_mode == CONTROL_ARROWS) {
        steer_with_arrows();
    }
    keep_paddle_in_field(half_width);
}

void draw_paddle(int half_width) {
    for (int i = 0; i < half_width; ++i) {
        draw_image(loop.paddle_x + i, PADDLE_BODY_Y, asset.tamat[3], 1);
        draw_image(loop.paddle_x - i, PADDLE_BODY_Y, asset.tamat[3], 1);
    }
    int cap = half_width > 0 ? half_width : 0;
    draw_image(loop.paddle_x + cap, PADDLE_CAP_Y, asset.tamat[2], 1);
    draw_image(loop.paddle_x - cap, PADDLE_CAP_Y, asset.tamat[2], 1);
}
