// The staff roll after stage 50: one tall picture climbing a pixel per pass,
// then held still a while before the stage select comes back.
#include "platform/platform.h"
#include "shell/asset_table.h"
#include "shell/screens.h"
#include "state/loop_state.h"
#include "state/menu_state.h"

namespace {

// The picture stops climbing here and stays until the roll has run out.
constexpr int ROLL_TOP = -3000;
constexpr int ROLL_END = -3800;

void back_to_stage_select() {
    loop.screen_state = SCREEN_STAGE_SELECT;
    loop.music_started = 0;
    loop.fade_level = 0;
    stop_music(asset.end_mid);
}

} // namespace

void staff_roll_step() {
    if (menu.staff_roll_y > ROLL_TOP) {
        draw_image(0, menu.staff_roll_y, asset.sutahhuroru, 1);
    } else {
        draw_image(0, ROLL_TOP, asset.sutahhuroru, 1);
        if (menu.staff_roll_y <= ROLL_END) back_to_stage_select();
    }
    menu.staff_roll_y -= 1;
}
