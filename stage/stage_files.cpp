// Reading catalogue stages and reading and writing the user stage.
#include "stage/stage_files.h"

#include <cstdio>
#include <cstring>

#include "platform/language.h"
#include "platform/platform.h"
#include "state/program.h"

namespace {

constexpr const char *USER_STAGE_FILE = "プログラム\\su01.pack";
constexpr int MAX_SPEED = 7;
constexpr int MAX_HALF_WIDTH = 190;

int clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// What su01.pack holds as far as this run knows: the grid last written to it or
// read from it by read_saved_user_grid. The editor's questions compare with it
// instead of reading the file again.
int32_t known_saved_grid[GRID_CELLS];
bool saved_grid_known = false;

void remember_saved_grid(const int32_t *grid) {
    std::memcpy(known_saved_grid, grid, sizeof known_saved_grid);
    saved_grid_known = true;
}

[[noreturn]] void damaged_data() {
    show_fatal_data_error();
    end_program(1);
}

} // namespace

void load_stage_file(const char *path) {
    FILE *file = open_game_file(path, "rb");
    if (!file) damaged_data();
    // A short file fills only the front; the marker then keeps its last value.
    size_t read = std::fread(&stages.editor, 1, sizeof stages.editor, file);
    (void)read;
    std::fclose(file);
    if (stages.editor.valid_marker != 1) damaged_data();
    std::memcpy(stages.play_grid, stages.editor.editor_grid, sizeof stages.play_grid);
}

bool load_user_stage() {
    FILE *file = open_game_file(USER_STAGE_FILE, "rb");
    if (!file) return false;
    size_t read = std::fread(&stages.user_stage_buffer, 1, sizeof stages.user_stage_buffer, file);
    (void)read;
    std::fclose(file);
    // A hand-edited file could hold a width that stalls the paddle drawing or a
    // speed that stops the balls; take them into the editor's own ranges.
    UserStageFile &user = stages.user_stage_buffer;
    user.speed = clamp(user.speed, 1, MAX_SPEED);
    user.half_width = clamp(user.half_width, 0, MAX_HALF_WIDTH);
    return true;
}

bool user_stage_saved() {
    return game_file_exists(USER_STAGE_FILE);
}

void forget_saved_user_grid() {
    saved_grid_known = false;
}

bool read_saved_user_grid(int32_t *grid) {
    if (saved_grid_known) {
        std::memcpy(grid, known_saved_grid, sizeof known_saved_grid);
        return true;
    }
    FILE *file = open_game_file(USER_STAGE_FILE, "rb");
    if (!file) return false;
    UserStageFile saved;
    for (int32_t &cell : saved.grid)
        cell = -1;
    size_t read = std::fread(&saved, 1, sizeof saved, file);
    (void)read;
    std::fclose(file);
    std::memcpy(grid, saved.grid, sizeof saved.grid);
    remember_saved_grid(saved.grid);
    return true;
}

bool write_user_stage() {
    stages.editor.valid_marker = 1;
    std::memcpy(stages.user_stage_buffer.grid, stages.editor.editor_grid,
                sizeof stages.user_stage_buffer.grid);
    saved_grid_known = false; // a write that fails may have left either grid
    if (!write_game_file(USER_STAGE_FILE, &stages.user_stage_buffer,
                         sizeof stages.user_stage_buffer))
        return false;
    remember_saved_grid(stages.user_stage_buffer.grid);
    return true;
}

void save_user_stage() {
    if (!write_user_stage()) {
        show_save_failed();
        return;
    }
    show_message_box(tr("正常にセーブされました。"), tr("セーブ"), BOX_INFORMATION);
}
