// The options screen: one row per choice, worked like the settings with Up and Down
// (the cursor is control_mode), Left and Right (change the value) and Enter; every
// row says which keys change it. Changes are heard, seen and remembered at once.
#include "shell/options_screen.h"

#include <cstdio>

#include "platform/display.h"
#include "platform/language.h"
#include "platform/platform.h"
#include "shell/asset_table.h"
#include "shell/player_settings.h"
#include "shell/screens.h"
#include "state/loop_state.h"
#include "state/options_state.h"

namespace {

// ---- Every word the screen shows -----------------------------------------------
// Rows, in their order on the screen.
enum Row {
    ROW_MUSIC,
    ROW_EFFECTS,
    ROW_MUTE,
    ROW_WINDOW,
    ROW_FULLSCREEN,
    ROW_LANGUAGE,
    ROW_FIRE_LEFT,
    ROW_FIRE_RIGHT,
    ROW_MOVE_LEFT,
    ROW_MOVE_RIGHT,
    ROW_DEFAULT_KEYS,
    ROW_BACK,
    ROW_COUNT
};

const char *const row_label[ROW_COUNT] = {
    N_("音楽の音量"), N_("効果音の音量"), N_("消音"),           N_("ウィンドウの大きさ"),
    N_("全画面"),     N_("言語"),         N_("発射キー（左）"), N_("発射キー（右）"),
    N_("左へ移動"),   N_("右へ移動"),     N_("キーを元に戻す"), N_("戻る"),
};
// Which keys change each row.
const char *const row_keys[ROW_COUNT] = {
    N_("←→：変える"),
    N_("←→：変える"),
    N_("←→ Enter M：切り替え"),
    N_("←→：変える"),
    N_("←→ Enter：切り替え"),
    N_("←→ Enter：切り替え"),
    N_("Enter：新しいキー"),
    N_("Enter：新しいキー"),
    N_("Enter：新しいキー"),
    N_("Enter：新しいキー"),
    N_("Enter：Z X ← → に戻す"),
    N_("Enter：設定へ戻る"),
};
const char *const word_title = N_("オプション");
const char *const word_footer = N_("↑↓：項目を選ぶ");
const char *const word_on = N_("オン");
const char *const word_off = N_("オフ");
const char *const word_scale = N_("%d倍（%d×%d）");
const char *const word_press_key = N_("新しいキーを押してください（Enter：やめる）");
const char *const word_refused = N_("%s は使えません");
const char *const word_pictures_later = N_("絵の言葉は次の起動から");
const char *const word_arrow_left = "←";
const char *const word_arrow_right = "→";
const char *const word_arrow_up = "↑";
const char *const word_arrow_down = "↓";

// ---- Layout ------------------------------------------------------------------------
constexpr int PANEL_TOP = 100;
constexpr int PANEL_BOTTOM = 466;
constexpr int TITLE_Y = 106;
constexpr int FIRST_ROW_Y = 126;
constexpr int ROW_HEIGHT = 24;
constexpr int TEXT_DOWN = 4; // the 16-pixel words between the row's lines
// Kept free under the language row for its note, so no row moves when it shows.
constexpr int NOTE_HEIGHT = 18;
constexpr int LABEL_X = 60;
constexpr int VALUE_X = 230;
constexpr int KEYS_X = 420;
constexpr int FOOTER_Y = 443;

bool pressed(int key) {
    return loop.key_hold[key] == 1;
}

ColorValue colour(int rgb) {
    return make_color((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

int row_y(int row) {
    return FIRST_ROW_Y + row * ROW_HEIGHT + (row > ROW_LANGUAGE ? NOTE_HEIGHT : 0);
}

// ---- Values ------------------------------------------------------------------------
int *bound_key_of(int row) {
    switch (row) {
    case ROW_FIRE_LEFT:
        return &player_settings.fire_left;
    case ROW_FIRE_RIGHT:
        return &player_settings.fire_right;
    case ROW_MOVE_LEFT:
        return &player_settings.move_left;
    case ROW_MOVE_RIGHT:
        return &player_settings.move_right;
    default:
        return nullptr;
    }
}

void changed() {
    apply_player_settings();
    remember_player_settings();
}

void step_volume(int &volume, int by) {
    int next = volume + by;
    if (next < 0 || next > VOLUME_STEPS) return;
    volume = next;
    player_settings.muted = 0; // turning a volume is asking to hear it
    changed();
    play_sound(asset.koukaonn01, 1, 1); // heard at the new loudness
}

void change_window(int scale_by, bool switch_fullscreen) {
    DisplayChoice choice = display_choice();
    int scale = choice.scale + scale_by;
    if (scale < DISPLAY_SCALE_MIN || scale > largest_window_scale()) return;
    choice.scale = scale;
    if (switch_fullscreen) choice.fullscreen = !choice.fullscreen;
    set_display_choice(choice);
    apply_display_choice();
    player_settings.scale = choice.scale;
    player_settings.fullscreen = choice.fullscreen ? 1 : 0;
    changed();
}

// The words drawn by the code change at once; the pictures were loaded in one
// language and keep it until the next start. The choice lives in its own file,
// never in the settings file: it is not one of the game's states.
void step_language(int by) {
    int count = game_language_count();
    int next = ((game_language() + by) % count + count) % count;
    if (next == game_language() || !set_game_language(next)) return;
    if (player_choices_remembered()) remember_game_language(next);
    play_sound(asset.koukaonn01, 1, 1);
}

void restore_default_keys() {
    player_settings.fire_left = KEY_Z;
    player_settings.fire_right = KEY_X;
    player_settings.move_left = KEY_LEFT;
    player_settings.move_right = KEY_RIGHT;
    changed();
}

// The key pressed for a row: one already answering for another row trades places
// with it, so every game key keeps a key.
void bind(int row, int scan_code) {
    int *key = bound_key_of(row);
    for (int other = ROW_FIRE_LEFT; other <= ROW_MOVE_RIGHT; ++other)
        if (other != row && *bound_key_of(other) == scan_code) *bound_key_of(other) = *key;
    *key = scan_code;
    changed();
}

// Waiting for the new key: the keys are read unbound meanwhile, so whatever the
// player presses is seen as itself.
void start_waiting(int row) {
    options_state.waiting_for_key = 1 + row;
    options_state.refused_key = 0;
    set_key_binding(KEY_Z, KEY_Z);
    set_key_binding(KEY_X, KEY_X);
    set_key_binding(KEY_LEFT, KEY_LEFT);
    set_key_binding(KEY_RIGHT, KEY_RIGHT);
}

void stop_waiting() {
    options_state.waiting_for_key = 0;
    options_state.refused_key = 0;
    apply_player_settings();
}

void wait_for_key() {
    if (pressed(KEY_ENTER)) { // taken back
        stop_waiting();
        return;
    }
    for (int code = 1; code < 256; ++code) {
        if (!pressed(code)) continue;
        if (!key_can_be_bound(code)) {
            options_state.refused_key = code;
            continue;
        }
        int row = options_state.waiting_for_key - 1;
        stop_waiting();
        bind(row, code);
        return;
    }
}

void act_on_row(int row) {
    bool left = pressed(KEY_LEFT), right = pressed(KEY_RIGHT), enter = pressed(KEY_ENTER);
    int by = right ? 1 : left ? -1 : 0;
    switch (row) {
    case ROW_MUSIC:
        if (by) step_volume(player_settings.music_volume, by);
        break;
    case ROW_EFFECTS:
        if (by) step_volume(player_settings.sound_volume, by);
        break;
    case ROW_MUTE:
        if (by || enter) {
            player_settings.muted = player_settings.muted ? 0 : 1;
            changed();
        }
        break;
    case ROW_WINDOW:
        if (by) change_window(by, false);
        break;
    case ROW_FULLSCREEN:
        if (by || enter) change_window(0, true);
        break;
    case ROW_LANGUAGE:
        if (by || enter) step_language(by ? by : 1);
        break;
    case ROW_DEFAULT_KEYS:
        if (enter) {
            play_sound(asset.koukaonn01, 1, 1);
            restore_default_keys();
        }
        break;
    case ROW_BACK:
        if (enter) {
            play_sound(asset.koukaonn01, 1, 1);
            loop.screen_state = SCREEN_SETTINGS;
            loop.control_mode = 3; // the cursor back on the options item
        }
        break;
    default:
        if (enter) start_waiting(row);
        break;
    }
}

// ---- Drawing ----------------------------------------------------------------------
void draw_volume(int y, int volume) {
    for (int step = 0; step < VOLUME_STEPS; ++step) {
        int x = VALUE_X + step * 12;
        draw_box(x, y + 3, x + 9, y + 15, colour(step < volume ? 0x2ee6ff : 0x2c3878), 1);
    }
    draw_text_format(VALUE_X + 126, y, colour(0xb8c4ff), "%d", volume);
}

void draw_value(int row, int y) {
    const PlayerSettings &s = player_settings;
    ColorValue text = colour(0xb8c4ff);
    DisplayChoice choice = display_choice();
    switch (row) {
    case ROW_MUSIC:
        draw_volume(y, s.music_volume);
        break;
    case ROW_EFFECTS:
        draw_volume(y, s.sound_volume);
        break;
    case ROW_MUTE:
        draw_text(VALUE_X, y, tr(s.muted ? word_on : word_off), text);
        break;
    case ROW_WINDOW:
        draw_text_format(VALUE_X, y, text, tr(word_scale), choice.scale, 640 * choice.scale,
                         480 * choice.scale);
        break;
    case ROW_FULLSCREEN:
        draw_text(VALUE_X, y, tr(choice.fullscreen ? word_on : word_off), text);
        break;
    case ROW_LANGUAGE:
        draw_text(VALUE_X, y, game_language_name(game_language()), text);
        break;
    default:
        if (int *key = bound_key_of(row)) draw_text(VALUE_X, y, key_name(*key), text);
        break;
    }
}

void draw_waiting(int y) {
    ColorValue text = colour(0xffe24a);
    if (options_state.refused_key)
        draw_text_format(VALUE_X, y, text, tr(word_refused), key_name(options_state.refused_key));
    else
        draw_text(VALUE_X, y, tr(word_press_key), text);
}

void draw_row(int row, bool under_cursor) {
    int y = row_y(row);
    draw_box(0, y, 640, y + ROW_HEIGHT - 2, colour(0x080b20), 1);
    draw_box(0, y + ROW_HEIGHT - 3, 640, y + ROW_HEIGHT - 2, colour(0x2c3878), 1);
    if (under_cursor) {
        draw_box(0, y, 640, y + 2, colour(0x2ee6ff), 1);
        draw_box(0, y + ROW_HEIGHT - 4, 640, y + ROW_HEIGHT - 2, colour(0x2ee6ff), 1);
        draw_text(LABEL_X - 20, y + TEXT_DOWN, "▶", colour(0x2ee6ff));
    }
    int text_y = y + TEXT_DOWN;
    ColorValue label = under_cursor ? colour(0xffffff) : colour(0xb8c4ff);
    draw_text(LABEL_X, text_y, tr(row_label[row]), label);
    // The question for a new key is long: it takes the hint's place too.
    if (under_cursor && options_state.waiting_for_key == 1 + row) {
        draw_waiting(text_y);
        return;
    }
    draw_value(row, text_y);
    draw_text(KEYS_X, text_y, tr(row_keys[row]),
              under_cursor ? colour(0x2ee6ff) : colour(0x6f7fb8));
}

// Under the language row while the pictures still speak the language they were
// loaded in.
void draw_pictures_note() {
    if (game_language() == pictures_language) return;
    draw_text(VALUE_X, row_y(ROW_LANGUAGE) + ROW_HEIGHT, tr(word_pictures_later), colour(0xffe24a));
}

void draw_screen(int cursor) {
    // One panel under the rows, so nothing of the title's own picture shows between them.
    draw_box(0, PANEL_TOP, 640, PANEL_BOTTOM, colour(0x080b20), 1);
    draw_box(0, PANEL_TOP + 4, 640, PANEL_TOP + 5, colour(0x2c3878), 1);
    draw_box(0, PANEL_BOTTOM - 5, 640, PANEL_BOTTOM - 4, colour(0x2c3878), 1);
    draw_text(LABEL_X - 20, TITLE_Y, tr(word_title), colour(0xffffff));
    for (int row = 0; row < ROW_COUNT; ++row)
        draw_row(row, row == cursor);
    draw_pictures_note();
    draw_text(LABEL_X - 20, FOOTER_Y, tr(word_footer), colour(0x6f7fb8));
}

} // namespace

const char *key_name(int scan_code) {
    switch (scan_code) {
    case KEY_LEFT:
        return word_arrow_left;
    case KEY_RIGHT:
        return word_arrow_right;
    case KEY_UP:
        return word_arrow_up;
    case KEY_DOWN:
        return word_arrow_down;
    default:
        return key_label(scan_code);
    }
}

void options_frame() {
    // As on the settings: the background at full strength at once, the rows fading in.
    draw_image(0, 0, asset.haikei01, 0);
    set_blend_mode(1, loop.fade_level);
    int cursor = loop.control_mode;
    if (cursor < 0 || cursor >= ROW_COUNT) cursor = loop.control_mode = 0;
    draw_screen(cursor);
    if (loop.fade_level < 255) loop.fade_level += 5;
    set_blend_mode(0, 0);

    // Keys act on the row the cursor stood on when the pass began.
    if (options_state.waiting_for_key) {
        wait_for_key();
        return;
    }
    if (pressed(KEY_DOWN) && cursor < ROW_COUNT - 1) loop.control_mode = cursor + 1;
    if (pressed(KEY_UP) && cursor > 0) loop.control_mode = cursor - 1; // Up wins over Down
    act_on_row(cursor);
}
