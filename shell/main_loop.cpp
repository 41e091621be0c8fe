// Start-up and the main loop: one pass per displayed frame until Escape, the
// window closing, or a damaged data file ends the program.
#include <cstdio>

#include "assets/asset_file.h"
#include "platform/language.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "shell/game.h"
#include "shell/key_holds.h"
#include "shell/player_settings.h"
#include "shell/progress.h"
#include "shell/quit.h"
#include "shell/screens.h"
#include "stage/stage_files.h"
#include "state/loop_state.h"

namespace {

// Thrown by end_program and caught by game_main, so that a fatal error deep
// inside a pass ends the program at once with its exit code.
struct ProgramEnd {
    int exit_code;
};

constexpr int EXIT_PLATFORM_FAILED = -1;
constexpr int EXIT_ORDERLY = 0;

// What process_messages reports.
constexpr int WINDOW_CLOSED = 1;

// An Escape press the player took back at the quit box: it asks no more until the
// key has come up.
bool escape_spent = false;

// A second start while the game runs: said on stderr and in a box, so a second
// click on the menu entry does not just do nothing.
void tell_already_running() {
    std::fprintf(stderr, "zoruteka: ゾルテカはすでに起動しています (another copy is running)\n");
    show_message_box(tr("ゾルテカはすでに起動しています。"), tr("ゾルテカ"), BOX_INFORMATION);
}

// Brings the platform up; false when the game cannot run (no window, or another
// copy already running).
bool start_platform() {
    set_window_mode(1);
    set_log_file_enabled(0);
    set_window_icon(101);
    if (kit_init() == -1) return false;
    if (set_draw_target(-2) != 0) return false;
    set_archive_extension("pack");
    set_font_thickness(9);
    set_window_title(tr("ゾルテカ"));
    return true;
}

void start_game() {
    run.hud_colour = make_color(255, 0, 0);
    load_assets();
    load_progress();
    forget_saved_user_grid();
    for (int &cell : stages.editor.editor_grid)
        cell = -1;
    loop.screen_state = SCREEN_OPENING;
    escape_spent = false;
}

// Escape asks to end the program, once per press.
bool escape_pressed() {
    if (loop.key_hold[KEY_ESCAPE] == 0) {
        escape_spent = false;
        return false;
    }
    if (escape_spent) return false;
    escape_spent = true;
    return true;
}

// Closing the window or Escape: the program ends unless the player, asked about
// unsaved progress, goes back to the game; the pass then runs on as if nothing
// had been pressed. Told to end from outside, it ends at once.
bool player_leaves(int messages) {
    if (messages == 0) return false;
    return messages != WINDOW_CLOSED || player_confirms_quit();
}

// The mouse is read every pass and sampled every 32nd, so screens can tell a
// moving mouse from one at rest.
void read_mouse() {
    get_mouse_position(&loop.mouse_x, &loop.mouse_y);
    if (loop.mouse_sample_timer > 30) {
        loop.mouse_sample_timer = 0;
        loop.mouse_sample_x = loop.mouse_x;
        loop.mouse_sample_y = loop.mouse_y;
    } else {
        ++loop.mouse_sample_timer;
    }
}

// Exactly one screen handler per pass; the opening runs the title itself in the
// pass in which it hands over.
void run_screen_handler() {
    switch (loop.screen_state) {
    case SCREEN_OPENING:
        opening_frame();
        break;
    case SCREEN_TITLE:
        title_frame();
        break;
    case SCREEN_SETTINGS:
        settings_frame();
        break;
    case SCREEN_STAGE_SELECT:
        stage_select_frame();
        break;
    case SCREEN_EDITOR:
        editor_frame();
        break;
    case SCREEN_OPTIONS:
        options_frame();
        break;
    default:
        break;
    }
}

// Play and the staff roll run after the handler, each on the state as it now
// stands, so a screen that starts a run has its first play frame drawn at once.
void run_tail_steps() {
    if (loop.screen_state == SCREEN_STAGE_RUN)
        play_frame(run.run_speed, run.run_half_width, run.run_stage);
    if (loop.screen_state == SCREEN_TEST_PLAY) {
        // Test play runs on its own copy of the user stage's speed and width,
        // so the speed and paddle blocks work there as in a normal run.
        play_frame(run.run_speed, run.run_half_width, 100);
        run.run_stage = 100;
    }
    if (loop.screen_state == SCREEN_STAFF_ROLL) staff_roll_step();
}

// One pass; answers false when the program is to end in an orderly way.
bool run_pass() {
    if (player_leaves(process_messages())) return false;
    if (clear_screen() != 0) return false;
    update_key_holds(loop.key_hold);
    if (escape_pressed() && player_confirms_quit()) return false;
    player_settings_pass();
    set_mouse_cursor_visible(loop.screen_state == SCREEN_EDITOR ? 1 : 0);
    read_mouse();
    run_screen_handler();
    run_tail_steps();
    flip_screen();
    return true;
}

// What a replay checks at its checkpoints: the whole state and each of its parts.
void replay_state_hashes(ReplayStateHashes &out) {
    static GameStateCopy now; // large; one copy serves every checkpoint
    copy_game_state(now);
    out.hash = hash_game_state(now, out.parts);
}

} // namespace

void end_program(int exit_code) {
    throw ProgramEnd{exit_code};
}

void show_fatal_data_error() {
    show_message_box(tr("プログラムデータが破損しているか、プログラムデータが存在しません。"
                        "もう一度ダウンロードしなおしてください。 ゾルテカを終了します。"),
                     tr("エラー"), BOX_ERROR);
}

void show_save_failed() {
    show_message_box(tr("セーブできませんでした。"), tr("エラー"), BOX_ERROR);
}

int game_main() {
    static_assert(GAME_STATE_PARTS == 10, "a replay checks ten parts of the state");
    replay_set_state_source(replay_state_hashes, game_state_part_name);
    if (!start_platform()) {
        if (kit_another_copy_running()) tell_already_running();
        return EXIT_PLATFORM_FAILED;
    }
    try {
        start_game();
        while (run_pass()) {
        }
    } catch (const ProgramEnd &end) {
        kit_end();
        return end.exit_code;
    }
    kit_end();
    return EXIT_ORDERLY;
}
