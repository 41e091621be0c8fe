// The game folder and the scripted run shared by the fuzz targets of the player's files.
#include "fuzz/game_run.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "platform/headless.h"
#include "shell/game.h"
#include "shell/stage_catalogue.h"
#include "state/asset_files.h"
#include "state/stage_records.h"
#include "tests/wav_bytes.h"

namespace fuzz_game {

namespace {

// Timing of the usual road through the menus (as the screens' tests know it):
// Enter in pass 1 skips the opening, a shot in pass 2 reaches the stage select,
// which takes input from pass 83; a shot from its bottom reaches the frame or the
// test play target well within 100 passes.
constexpr int SELECT_READY_PASS = 83;
constexpr int PLAY_FROM_PASS = SELECT_READY_PASS + 100;
constexpr int PLAY_PASSES = 300;

void write_file(const std::string &path, const void *data, size_t size) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void write_picture(const char *file, int w, int h, uint32_t colour) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), colour);
    write_png_file((std::string("プログラム/protect/") + file).c_str(), w, h, pixels.data(), false);
}

// A short silent 16-bit mono WAV.
void write_sound(const char *file) {
    std::vector<uint8_t> b = wav_bytes(22050, 2205);
    write_file(std::string("プログラム/protect/") + file, b.data(), b.size());
}

void write_music(const char *file) {
    const uint8_t midi[] = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1,    0,
                            96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    write_file(std::string("プログラム/protect/") + file, midi, sizeof midi);
}

// Every file of the game's list: sheets at their true size, the other pictures small.
void install_assets() {
    for (const AssetFile &f : asset_files) {
        if (f.kind == ASSET_KIND_SHEET)
            write_picture(f.file, f.width, f.height, 0xFF808080);
        else if (f.kind == ASSET_KIND_PICTURE)
            write_picture(f.file, 64, 48, 0xFF203040);
        else if (f.kind == ASSET_KIND_MUSIC)
            write_music(f.file);
        else
            write_sound(f.file);
    }
}

// A few blocks of the plainest kind and a row of goal blocks.
void write_plain_stage(int n) {
    EditorStageRecord stage;
    for (int32_t &cell : stage.editor_grid)
        cell = -1;
    for (int c = 0; c < GRID_SIZE; c += 3)
        stage.editor_grid[cell_index(c, 2)] = 0;
    for (int c = 0; c < GRID_SIZE; ++c)
        stage.editor_grid[cell_index(c, 8)] = 42;
    stage.valid_marker = 1;
    write_file(catalogue_stage_file(n), &stage, sizeof stage);
}

} // namespace

std::string catalogue_stage_file(int n) {
    std::string file = catalogue_row(n).file;
    return "プログラム/" + file.substr(file.find('\\') + 1);
}

void prepare_folder() {
    static bool entered = false;
    if (!entered) {
        if (enter_scratch_game_folder("zoruteka-game-fuzz").empty()) std::abort();
        install_assets();
        for (int n = 1; n <= STAGE_COUNT; ++n)
            write_plain_stage(n);
        entered = true;
    }
    int32_t save[103] = {};
    save[0] = 15; // balls in stock
    save[53] = 1; // stage 1 open
    write_file("プログラム/save.pack", save, sizeof save);
    write_plain_stage(1);
    std::remove("プログラム/su01.pack");
}

void write_game_folder_file(const char *path, const uint8_t *data, size_t size) {
    write_file(path, data, size);
}

int run_into_stage(int target_x) {
    reset_game_state();
    headless_enable();
    headless_set_log_enabled(false); // nobody reads it, and it grows every pass
    headless_set_script([target_x](int pass, HeadlessInput &input) {
        std::memset(input.keys, 0, sizeof input.keys);
        // The menus draw the same whatever the file holds: only play is drawn, and
        // only every third pass of it (drawing takes most of a pass's time here).
        headless_skip_drawing(pass < PLAY_FROM_PASS || pass % 3 != 0);
        if (pass == 1) input.keys[KEY_ENTER] = 1;
        if (pass == 2) input.keys[KEY_Z] = 1;
        if (pass >= SELECT_READY_PASS && pass < PLAY_FROM_PASS) {
            input.mouse_x = target_x;
            input.mouse_y = 300;
            if (pass == SELECT_READY_PASS + 2) input.keys[KEY_Z] = 1;
        }
        if (pass >= PLAY_FROM_PASS) { // sweep the paddle, launch a ball now and then
            input.mouse_x = 320 + int(260 * std::sin(pass / 23.0));
            input.mouse_y = 400;
            if (pass % 17 == 0) input.keys[pass % 2 ? KEY_Z : KEY_X] = 1;
        }
    });
    headless_set_pass_limit(PLAY_FROM_PASS + PLAY_PASSES);
    return game_main();
}

} // namespace fuzz_game
