// The settings menu: save, reset data, back and the player's options, chosen with
// the arrows and Enter. Its cursor is control_mode: 0 save, 1 reset data, 2 back,
// 3 options.
#include "platform/language.h"
#include "platform/platform.h"
#include "shell/asset_table.h"
#include "shell/progress.h"
#include "shell/screens.h"
#include "state/loop_state.h"
#include "state/options_state.h"
#include "state/program.h"

namespace {

constexpr int ITEM_SAVE = 0;
constexpr int ITEM_RESET = 1;
constexpr int ITEM_BACK = 2;
constexpr int ITEM_OPTIONS = 3;
constexpr int ITEM_Y[4] = {100, 200, 300, 400};

bool pressed(int key) {
    return loop.key_hold[key] == 1;
}

// The options item is the settings picture's last two pieces, loaded when the
// screen is first shown: the pieces loaded at start stay as they always were.
void load_options_item() {
    if (options_state.options_item_loaded) return;
    options_state.options_item_loaded = 1;
    ImageHandle pieces[8];
    load_tile_sheet("プログラム\\protect\\settei.png", 8, 1, 8, 640, 50, pieces, 0);
    options_state.options_item[0] = pieces[6];
    options_state.options_item[1] = pieces[7];
}

ImageHandle item_picture(int item, bool highlighted) {
    if (item == ITEM_OPTIONS) return options_state.options_item[highlighted ? 1 : 0];
    return asset.settei[2 * item + (highlighted ? 1 : 0)];
}

void draw_items() {
    for (int item = 0; item < 4; ++item)
        draw_image(0, ITEM_Y[item], item_picture(item, false), 1);
}

void highlight(int item) {
    draw_image(0, ITEM_Y[item], item_picture(item, true), 1);
}

void choose() {
    play_sound(asset.koukaonn01, 1, 1);
}

} // namespace

void settings_frame() {
    load_options_item();
    // The background stands at full strength at once; only the items fade in.
    draw_image(0, 0, asset.haikei01, 0);
    set_blend_mode(1, loop.fade_level);
    draw_items();
    if (loop.fade_level < 255) loop.fade_level += 5;

    // Enter acts on the item the cursor stood on when the pass began.
    switch (loop.control_mode) {
    case ITEM_SAVE:
        highlight(ITEM_SAVE);
        if (pressed(KEY_DOWN)) loop.control_mode = ITEM_RESET;
        if (pressed(KEY_ENTER)) {
            choose();
            save_progress();
        }
        break;
    case ITEM_RESET:
        highlight(ITEM_RESET);
        if (pressed(KEY_DOWN)) loop.control_mode = ITEM_BACK;
        if (pressed(KEY_UP)) loop.control_mode = ITEM_SAVE; // Up wins over Down
        if (pressed(KEY_ENTER)) {
            choose();
            // One Enter must not wipe every stage, score and ball: asked first.
            if (player_says_yes(tr("すべてのステージ、スコア、ボールの記録が消えます。"
                                   "データを初期化しますか？"),
                                tr("初期化")))
                reset_progress();
        }
        break;
    case ITEM_BACK:
        highlight(ITEM_BACK);
        if (pressed(KEY_DOWN)) loop.control_mode = ITEM_OPTIONS;
        if (pressed(KEY_UP)) loop.control_mode = ITEM_RESET; // Up wins over Down
        // Back keeps the fade, the music and the cursor value: the title shows at
        // once, its music plays on, and its paddle waits for the player's touch.
        if (pressed(KEY_ENTER)) {
            choose();
            loop.screen_state = SCREEN_TITLE;
        }
        break;
    case ITEM_OPTIONS:
        highlight(ITEM_OPTIONS);
        if (pressed(KEY_UP)) loop.control_mode = ITEM_BACK;
        if (pressed(KEY_ENTER)) {
            choose();
            loop.screen_state = SCREEN_OPTIONS;
            loop.fade_level = 0;
            loop.control_mode = 0;
        }
        break;
    default:
        break;
    }
    set_blend_mode(0, 0);
}
