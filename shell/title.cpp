// The title: the menu paddle and two targets, one to the stage select and one to
// the settings. The targets answer even while the title is still fading in.
#include "platform/platform.h"
#include "shell/asset_table.h"
#include "shell/key_hints.h"
#include "shell/menu_paddle.h"
#include "shell/screens.h"
#include "shell/stage_catalogue.h"
#include "state/loop_state.h"
#include "state/menu_state.h"

namespace {

constexpr TargetArea TO_STAGE_SELECT = {111, 220, 250, 300};
constexpr TargetArea TO_SETTINGS = {391, 500, 250, 300};

void start_title_music() {
    if (loop.music_started != 0) return;
    play_music(asset.title_mid, 3);
    loop.music_started = 1;
}

void draw_title_targets() {
    draw_image(120, 250, asset.aitemu01[2], 1);
    draw_image(400, 250, asset.aitemu01[3], 1);
}

void go_to_stage_select() {
    play_sound(asset.koukaonn01, 1, 1);
    loop.screen_state = SCREEN_STAGE_SELECT;
    stop_music(asset.title_mid);
    loop.music_started = 0;
    loop.fade_level = 0;
    spend_menu_shot();
    menu.stage_scroll = STRIP_FIRST;
}

// The title music goes on playing over the settings.
void go_to_settings() {
    play_sound(asset.koukaonn01, 1, 1);
    loop.screen_state = SCREEN_SETTINGS;
    loop.fade_level = 0;
    loop.control_mode = 0; // the settings cursor starts on save
    spend_menu_shot();
}

} // namespace

void title_frame() {
    start_title_music();
    set_blend_mode(1, loop.fade_level);
    draw_image(0, 0, asset.haikei01, 0);
    draw_bound_keys_hint(331);
    fire_menu_shot();
    fly_menu_shot();
    draw_title_targets();
    draw_menu_paddle();
    set_blend_mode(0, 0);

    if (loop.fade_level < 255) {
        loop.fade_level += 5;
    } else {
        steer_menu_paddle();
    }

    if (menu_shot_hits(TO_STAGE_SELECT)) go_to_stage_select();
    if (menu_shot_hits(TO_SETTINGS)) go_to_settings();
}
