// The opening picture: it rises out of black, holds, sinks back, and gives way
// to the title. Enter skips it at any moment. No music, no sound.
#include "platform/platform.h"
#include "shell/asset_table.h"
#include "shell/screens.h"
#include "state/loop_state.h"

namespace {

constexpr int PHASE_RISING = 0;
constexpr int PHASE_FALLING = 1;
// The ramp climbs one step per pass to here (fully opaque from 255 on).
constexpr int OPENING_PEAK = 500;
constexpr int TITLE_PADDLE_START_X = 200;

bool enter_pressed() {
    return loop.key_hold[KEY_ENTER] == 1;
}

// The title takes over in this very pass.
void hand_over_to_title() {
    loop.control_mode = 0;
    loop.screen_state = SCREEN_TITLE;
    loop.fade_level = 0;
    loop.paddle_x = TITLE_PADDLE_START_X;
    title_frame();
}

} // namespace

void opening_frame() {
    set_blend_mode(1, loop.fade_level);
    draw_image(0, 0, asset.haikei02, 1);
    set_blend_mode(0, 0);

    // control_mode is the opening's phase.
    if (loop.control_mode == PHASE_RISING) {
        loop.fade_level += 1;
        if (loop.fade_level >= OPENING_PEAK) {
            loop.control_mode = PHASE_FALLING;
        } else if (enter_pressed()) {
            hand_over_to_title();
        }
        return;
    }
    loop.fade_level -= 1;
    if (loop.fade_level <= 0 || enter_pressed()) hand_over_to_title();
}
