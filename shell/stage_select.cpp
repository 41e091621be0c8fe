// The stage select: the sliding strip of the 50 stages under its frame, the
// centred stage's scores, and the four targets around it (back to the title,
// save, test play of the user stage, the editor), all worked with the menu paddle.
#include "platform/language.h"
#include "platform/platform.h"
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "shell/key_hints.h"
#include "shell/menu_paddle.h"
#include "shell/progress.h"
#include "shell/screens.h"
#include "shell/stage_catalogue.h"
#include "stage/stage_files.h"
#include "state/loop_state.h"
#include "state/menu_state.h"

namespace {

constexpr int STRIP_Y = 60;
constexpr int SCROLL_STEP = 5;
// Where the padlock's plate begins on a locked stage's icon.
constexpr int LOCK_MARK_LEFT = 58;

constexpr TargetArea FRAME = {261, 370, 60, 100};
constexpr TargetArea BACK = {71, 180, 250, 290};
constexpr TargetArea SAVE = {451, 560, 250, 290};
constexpr TargetArea TEST_PLAY = {181, 290, 310, 350};
constexpr TargetArea EDITOR = {341, 450, 310, 350};

void start_select_music() {
    if (loop.music_started != 0) return;
    play_music(asset.fil_mid, 3);
    loop.music_started = 1;
}

void draw_stage_texts(int n) {
    const ColorValue red = make_color(255, 0, 0);
    draw_text_format(180, 200, red, tr("ハイスコア %d"), progress.high_scores[n - 1]);
    draw_text_format(180, 230, red, tr("総合ベスト %d"), progress.overall_best);
    if (progress.unlocked[n - 1] == 1) {
        draw_text(180, 260, tr("このステージは解放されています"), make_color(255, 255, 255), 0);
    } else {
        draw_text(180, 260, tr("このステージは解放されていません"), red, 0);
    }
}

// Only while a stage stands exactly under the frame.
void draw_centred_stage_texts() {
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        if (menu.stage_scroll == centred_scroll_of(n)) draw_stage_texts(n);
    }
}

// The balls the player carries into the next stage, always in sight here.
void draw_ball_stock() {
    draw_text_format(180, 164, make_color(255, 255, 255), tr("残りの玉の数 %d個"),
                     progress.ball_stock);
}

// A padlock on a dark plate over the number of a stage not yet unlocked, so the
// strip itself shows which stages can be started. It sits right of the icon's
// "STAGE" and area name (x 12 to 52 of the icon), which stay readable.
void draw_lock_mark(int x, int y) {
    const ColorValue plate = make_color(10, 13, 36);
    const ColorValue gold = make_color(255, 198, 46);
    x += LOCK_MARK_LEFT - 34; // the mark is drawn as if its plate began at x + 34
    draw_box(x + 34, y + 7, x + 66, y + 44, plate, 1);
    draw_box(x + 34, y + 7, x + 66, y + 44, gold, 0);
    draw_box(x + 43, y + 12, x + 57, y + 26, gold, 0); // the shackle, two pixels thick
    draw_box(x + 44, y + 13, x + 56, y + 26, gold, 0);
    draw_box(x + 40, y + 23, x + 60, y + 39, gold, 1);  // the body
    draw_box(x + 49, y + 27, x + 51, y + 34, plate, 1); // the keyhole
}

bool icon_on_screen(int x) {
    return x > -100 && x < 640;
}

void draw_strip_and_targets() {
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        int x = menu.stage_scroll + STRIP_SPACING * (n - 1);
        draw_image(x, STRIP_Y, asset.sutezi150[n - 1], 1);
        if (progress.unlocked[n - 1] != 1 && icon_on_screen(x)) draw_lock_mark(x, STRIP_Y);
    }
    draw_image(270, 60, asset.aitemu01[4], 1);
    draw_image(80, 250, asset.aitemu01[5], 1);
    draw_image(460, 250, asset.aitemu01[6], 1);
    draw_image(190, 310, asset.aitemu01[0], 1);
    draw_image(350, 310, asset.aitemu01[1], 1);
}

// Up slides the strip towards the higher stages, Down back; held, it runs 10
// pixels a pass, and once let go it glides on 5 a pass until a stage is centred.
void scroll_stage_strip() {
    int &scroll = menu.stage_scroll;
    if (is_key_down(KEY_UP) == 1) {
        scroll -= SCROLL_STEP;
        menu.scroll_direction = 1;
        if (!strip_aligned(scroll)) scroll -= SCROLL_STEP;
    } else if (is_key_down(KEY_DOWN) == 1) {
        scroll += SCROLL_STEP;
        menu.scroll_direction = 2;
        if (!strip_aligned(scroll)) scroll += SCROLL_STEP;
    } else if (menu.scroll_direction == 1 && !strip_aligned(scroll)) {
        scroll -= SCROLL_STEP;
    } else if (menu.scroll_direction == 2 && !strip_aligned(scroll)) {
        scroll += SCROLL_STEP;
    }
    if (scroll >= STRIP_FIRST) scroll = STRIP_FIRST;
    if (scroll <= STRIP_LAST) scroll = STRIP_LAST;
}

void back_to_title() {
    play_sound(asset.koukaonn01, 1, 1);
    stop_music(asset.fil_mid);
    loop.music_started = 0;
    loop.fade_level = 0;
    loop.screen_state = SCREEN_TITLE;
    spend_menu_shot();
}

// The save box stops the game until it is closed; the shot is spent by then.
void save_from_select() {
    play_sound(asset.koukaonn01, 1, 1);
    spend_menu_shot();
    save_progress();
}

// The editor opens at the strength the select had, with a blank grid every time:
// work not saved there is gone once the editor is left.
void enter_editor() {
    play_sound(asset.koukaonn01, 1, 1);
    spend_menu_shot();
    loop.screen_state = SCREEN_EDITOR;
    stop_music(asset.fil_mid);
    for (int &cell : stages.editor.editor_grid)
        cell = -1;
}

void test_targets() {
    if (menu_shot_hits(BACK)) back_to_title();
    if (menu_shot_hits(SAVE)) save_from_select();
    if (menu_shot_hits(TEST_PLAY)) start_test_play();
    if (menu_shot_hits(EDITOR)) enter_editor();
}

// The frame starts the centred stage, if it is unlocked and the strip stands still.
void test_stages() {
    if (menu.menu_shot_x < FRAME.left) return;
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        if (menu_shot_hits(FRAME) && progress.unlocked[n - 1] == 1 &&
            menu.stage_scroll == centred_scroll_of(n)) {
            open_stage(n);
        }
    }
}

} // namespace

void stage_select_frame() {
    start_select_music();
    set_blend_mode(1, loop.fade_level);
    draw_image(0, 0, asset.haikei03, 0);
    draw_bound_keys_hint(452);
    draw_centred_stage_texts();
    draw_ball_stock();
    fire_menu_shot();
    fly_menu_shot();
    draw_menu_paddle();
    draw_strip_and_targets();
    set_blend_mode(0, 0);

    // While it fades in a shot may fly, but nothing is steered, slid or hit.
    if (loop.fade_level < 255) {
        loop.fade_level += 5;
        return;
    }
    steer_menu_paddle();
    scroll_stage_strip();
    test_targets();
    run.pierce_mode = 0; // no run starts in pierce mode
    test_stages();
}
