// The stage editor: the player paints blocks into the grid with the mouse, sets
// the ball speed and paddle half-width of the user stage, and saves or loads it.
//
// Every target acts on each frame the left button is held over it (there is no
// click edge), so dragging over the grid paints and a held Save saves again.
#include <cstdint>
#include <cstring>

#include "platform/language.h"
#include "platform/platform.h"
#include "stage/editor.h"
#include "stage/stage_files.h"
#include "state/loop_state.h"
#include "state/program.h"

namespace {

// A target's rectangle, edges included.
struct Target {
    int x1, x2, y1, y2;
};

bool button_held = false; // the left button, read once at the start of the frame

// The buttons that throw the painting away, each asked about first when the grid
// holds blocks su01.pack does not.
enum PaintingDropper { DROPPER_NONE, DROPPER_CLEAR, DROPPER_LOAD, DROPPER_BACK };
// The question is asked once per press of the button: what the player answered
// holds until the button comes up or moves to another of these buttons (a yes on
// Clear goes on clearing on every held frame).
enum PaintingAnswer { PAINTING_NOT_ASKED, PAINTING_MAY_GO, PAINTING_KEPT };
PaintingDropper asked_for = DROPPER_NONE;
PaintingAnswer painting_answer = PAINTING_NOT_ASKED;

bool pressed_on(const Target &t) {
    return button_held && loop.mouse_x >= t.x1 && loop.mouse_x <= t.x2 && loop.mouse_y >= t.y1 &&
           loop.mouse_y <= t.y2;
}

// Whether the player lets `dropper` throw away a painting that may not be saved.
bool painting_may_go(PaintingDropper dropper, const char *question, const char *caption) {
    if (asked_for != dropper) {
        asked_for = dropper;
        painting_answer = PAINTING_NOT_ASKED;
    }
    if (painting_answer == PAINTING_NOT_ASKED && editor_painting_unsaved())
        painting_answer = player_says_yes(question, caption) ? PAINTING_MAY_GO : PAINTING_KEPT;
    return painting_answer != PAINTING_KEPT;
}

void pick_palette_piece() {
    for (int code = 0; code < PALETTE_CODES - 1; ++code) {
        int x = 450 + 25 * (code % 7), y = 25 + 25 * (code / 7);
        if (pressed_on({x, x + 24, y, y + 24})) editor_state.selected_code = code;
    }
    if (pressed_on({450, 474, 225, 249})) editor_state.selected_code = PALETTE_CODES - 1;
}

void apply_tool(int32_t &cell) {
    switch (editor_state.editor_tool) {
    case EDITOR_TOOL_PLACE:
        if (cell == -1) cell = editor_state.selected_code;
        break;
    case EDITOR_TOOL_OVERWRITE:
        cell = editor_state.selected_code;
        break;
    case EDITOR_TOOL_ERASE:
        cell = -1;
        break;
    }
}

// Only columns 1..16 and rows 1..17 may hold blocks: the outer frame and the
// right-hand columns that run under the palette are emptied on every frame, so a
// block painted there vanishes at once and a loaded stage loses its border.
void empty_border_cells(int column, int row) {
    int32_t *grid = stages.editor.editor_grid;
    grid[cell_index(0, row)] = -1;
    grid[cell_index(17, row)] = -1;
    grid[cell_index(18, row)] = -1;
    grid[cell_index(column, 0)] = -1;
    grid[cell_index(column, 18)] = -1;
}

void paint_grid() {
    for (int c = 0; c < GRID_SIZE; ++c) {
        for (int r = 0; r < GRID_SIZE; ++r) {
            draw_grid_cell(c, r);
            if (pressed_on({25 * c, 25 * c + 24, 25 * r, 25 * r + 24}))
                apply_tool(stages.editor.editor_grid[cell_index(c, r)]);
            empty_border_cells(c, r);
        }
    }
}

void back_to_stage_select() {
    if (!pressed_on({50, 224, 0, 25})) return;
    if (!painting_may_go(DROPPER_BACK,
                         tr("セーブしていないブロックがあります。"
                            "ステージセレクトに戻ると消えます。戻りますか？"),
                         tr("戻る")))
        return;
    loop.fade_level = 0;
    loop.screen_state = SCREEN_STAGE_SELECT;
    loop.music_started = 0;
}

// Moves a setting by one without running past the int range; the frame's
// limits bring it back into its own range afterwards.
void nudge(int32_t &value, int delta) {
    if ((delta > 0 && value < INT32_MAX) || (delta < 0 && value > INT32_MIN)) value += delta;
}

void clear_grid() {
    for (int32_t &cell : stages.editor.editor_grid)
        cell = -1;
}

void clear_grid_when_sure() {
    if (painting_may_go(DROPPER_CLEAR, tr("セーブしていないブロックがあります。すべて消しますか？"),
                        tr("クリア")))
        clear_grid();
}

void load_into_editor() {
    if (!painting_may_go(DROPPER_LOAD,
                         tr("セーブしていないブロックがあります。"
                            "ステージを読み込むと消えます。読み込みますか？"),
                         tr("ロード")))
        return;
    load_user_stage(); // a missing file leaves the buffer's last grid
    std::memcpy(stages.editor.editor_grid, stages.user_stage_buffer.grid,
                sizeof stages.editor.editor_grid);
}

bool speed_may_step() {
    return editor_state.speed_repeat_guard >= SPEED_REPEAT_FRAMES;
}

void step_speed(int delta) {
    nudge(stages.user_stage_buffer.speed, delta);
    editor_state.speed_repeat_guard = 0;
}

// The command buttons; where two rectangles touch, the earlier one wins.
void run_command() {
    UserStageFile &user = stages.user_stage_buffer;
    if (pressed_on({550, 625, 325, 350})) {
        editor_state.editor_tool = EDITOR_TOOL_OVERWRITE;
    } else if (pressed_on({450, 500, 375, 400})) {
        editor_state.editor_tool = EDITOR_TOOL_PLACE;
    } else if (pressed_on({550, 600, 375, 400})) {
        editor_state.editor_tool = EDITOR_TOOL_ERASE;
    } else if (pressed_on({450, 525, 325, 350})) {
        clear_grid_when_sure();
    } else if (pressed_on({450, 500, 425, 450})) {
        save_user_stage();
    } else if (pressed_on({500, 600, 425, 450})) {
        load_into_editor();
    } else if (pressed_on({550, 575, 450, 475})) {
        nudge(user.half_width, +1);
    } else if (pressed_on({600, 625, 450, 475})) {
        nudge(user.half_width, -1);
    } else if (pressed_on({0, 25, 75, 100}) && speed_may_step()) {
        step_speed(+1);
    } else if (pressed_on({0, 25, 225, 250}) && speed_may_step()) {
        step_speed(-1);
    }
}

void count_guard_frame() {
    if (editor_state.speed_repeat_guard < INT32_MAX) ++editor_state.speed_repeat_guard;
}

void hold_settings_in_range() {
    UserStageFile &user = stages.user_stage_buffer;
    if (user.half_width <= EDITOR_HALF_WIDTH_MIN) user.half_width = EDITOR_HALF_WIDTH_MIN;
    if (user.half_width >= EDITOR_HALF_WIDTH_MAX) user.half_width = EDITOR_HALF_WIDTH_MAX;
    if (user.speed <= EDITOR_SPEED_MIN) user.speed = EDITOR_SPEED_MIN;
    if (user.speed >= EDITOR_SPEED_MAX) user.speed = EDITOR_SPEED_MAX;
}

// The first time the editor is shown (the speed is still 0: no editor frame and no
// test play yet), it starts from the saved stage's speed and paddle width, so a
// stage painted now is not played with a paddle of width 0.
void take_settings_of_saved_stage() {
    if (stages.user_stage_buffer.speed == 0 && user_stage_saved()) load_user_stage();
}

} // namespace

bool editor_painting_unsaved() {
    int32_t saved[GRID_CELLS];
    bool have_saved = read_saved_user_grid(saved);
    for (int i = 0; i < GRID_CELLS; ++i) {
        int32_t cell = stages.editor.editor_grid[i];
        if (cell != -1 && (!have_saved || saved[i] != cell)) return true;
    }
    return false;
}

bool save_painting_before_quitting() {
    return write_user_stage();
}

void editor_frame() {
    button_held = (get_mouse_buttons() & 1) != 0;
    if (!button_held) asked_for = DROPPER_NONE;
    take_settings_of_saved_stage();

    set_blend_mode(1, loop.fade_level);
    draw_editor_backdrop();
    set_blend_mode(0, 0);
    if (loop.fade_level < 255) loop.fade_level += 5;

    pick_palette_piece();
    paint_grid();           // drawn unblended, over the faded backdrop
    back_to_stage_select(); // the rest of the frame still runs
    run_command();
    count_guard_frame();
    hold_settings_in_range();

    draw_half_width_preview();
    draw_speed_number();
    draw_active_tool_mark();
    draw_half_width_number();
}
