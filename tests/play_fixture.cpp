/*
 * Builds the headless world in which the stage-play tests run: it writes small picture, sound and
 * music files under fixed names, starts the kit, fills the asset table and leaves an empty grid
 * under a frozen clock. The helpers below write straight into the shared grid and ball table, or
 * read back the log of draws, texts and sounds. The files have to be on disk before load_assets
 * runs, and the log is emptied last, so a test sees only its own entries.
 */
#include "tests/play_fixture.h"

#include <cstring>
#include <filesystem>

#include "play/ball_pool.h"
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "stage/stage_files.h"
#include "state/loop_state.h"
#include "tests/wav_bytes.h"

namespace play_test {

namespace {

const char *const PROTECT = "プログラム/protect/";

// A failed ASSERT returns from this helper alone, so the caller goes on writing; when run from
// SetUp, the recorded fatal failure still keeps GoogleTest from starting the test body.
void write_picture(const std::string &name, int w, int h, uint32_t argb) {
    std::vector<uint32_t> pixels(size_t(w) * h, argb);
    std::string path = std::string(PROTECT) + name;
    ASSERT_TRUE(write_png_file(path.c_str(), w, h, pixels.data(), false)) << path;
}

// A silent 16-bit mono WAV lasting the given number of 60 Hz passes.
void write_sound(const std::string &name, int passes) {
    // At 6000 samples a second one pass is exactly 100 samples, so no length is rounded: 30 passes
    // give 3000.
    const uint32_t rate = 6000;
    write_bytes(std::string(PROTECT) + name, wav_bytes(rate, rate * uint32_t(passes) / 60));
}

void write_music(const std::string &name) {
    std::vector<uint8_t> midi = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1,    0,
                                 96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    write_bytes(std::string(PROTECT) + name, midi);
}

} // namespace

void write_play_assets(const GameFolder &) {
    write_picture("tamat.png", 50, 100, 0xFFFFFFFF);
    write_picture("burokku01.png", 250, 250, 0xFF808080);
    write_picture("suuzi.png", 100, 1000, 0xFFFFFF00);
    write_picture("mes.png", 640, 400, 0xFF00FF00);
    const char *backgrounds[] = {"sutezi1_5.png",   "sutezi6_10.png",  "sutezi11_20.png",
                                 "sutezi21_30.png", "sutezi31_40.png", "sutezi41_50.png",
                                 "rast.png",        "eee.png"};
    for (const char *name : backgrounds)
        write_picture(name, 8, 8, 0xFF202040);
    write_sound("hane.wav", 2);
    write_sound("koukaonn01.wav", 3);
    write_sound("koukaonn05.wav", 4);
    write_sound("kuria.wav", CLEAR_SOUND_PASSES);
    write_sound("game.wav", FAILURE_SOUND_PASSES);
    write_music("fil.mid");
    write_music("end.mid");
}

void PlayTest::SetUp() {
    fresh_game();
    write_play_assets(folder);
    ASSERT_EQ(kit_init(), 0);
    load_assets();
    ASSERT_NE(asset.kuria, -1);
    ASSERT_NE(asset.burokku01[99], -1);
    headless_freeze_clock(true);
    headless_set_time_ms(1000000);
    clear_grid();
    loop.paddle_x = 300;
    loop.control_mode = 5; // neither mouse nor keys move the paddle
    headless_clear_log();
}

void clear_grid() {
    for (int &cell : stages.play_grid)
        cell = -1;
}

int &grid_cell(int column, int row) {
    return stages.play_grid[cell_index(column, row)];
}

// The count rises only when the slot was free, so placing a ball again in a live slot moves it and
// leaves balls_on_screen right.
void place_ball(int slot, int x, int y, int dir_x, int dir_y) {
    if (ball_pool.active[slot] != 1) ++ball_pool.balls_on_screen;
    ball_pool.active[slot] = 1;
    ball_pool.x[slot] = x;
    ball_pool.y[slot] = y;
    ball_pool.dir_x[slot] = dir_x;
    ball_pool.dir_y[slot] = dir_y;
}

void hold_keys(const std::vector<int> &scan_codes) {
    std::vector<int> keys = scan_codes;
    // The keys are captured by value because the script is called on later passes, after this
    // function has returned.
    headless_set_script([keys](int, HeadlessInput &input) {
        std::memset(input.keys, 0, sizeof input.keys);
        for (int k : keys)
            input.keys[k] = 1;
    });
    process_messages();
    flip_screen();
}

std::vector<int> sounds_played() {
    std::vector<int> out;
    for (const LogEntry &e : headless_log_of(LogKind::sound))
        out.push_back(e.handle);
    return out;
}

std::vector<LogEntry> images_drawn() {
    return headless_log_of(LogKind::image);
}

std::vector<LogEntry> draws_of(int image) {
    std::vector<LogEntry> out;
    for (const LogEntry &e : headless_log_of(LogKind::image))
        if (e.handle == image) out.push_back(e);
    return out;
}

// The search runs from the newest entry back, so the latest text at y wins; null if there is none.
// The pointer aims into the log itself, so use it before the log changes.
const LogEntry *text_at(int y) {
    const std::vector<LogEntry> &log = headless_log();
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->kind == LogKind::text && it->y == y) return &*it;
    return nullptr;
}

void play_frames(int frames, int speed, int half_width, int stage_number) {
    for (int i = 0; i < frames; ++i) {
        play_frame(speed, half_width, stage_number);
        flip_screen();
    }
}

} // namespace play_test
