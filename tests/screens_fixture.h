// A scripted game for the screens' tests: a temporary game folder with a full set
// of small pictures, sounds and musics, keys and mouse given per pass, hooks that
// look at (or arrange) the game between passes, and the real main loop headless.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/asset_table.h"
#include "shell/progress.h"
#include "shell/stage_catalogue.h"
#include "stage/stage_files.h"
#include "state/asset_files.h"
#include "state/loop_state.h"
#include "state/menu_state.h"
#include "tests/test_support.h"
#include "tests/wav_bytes.h"

namespace screens_test {

inline void write_picture(const std::filesystem::path &path, int w, int h, uint32_t colour) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), colour);
    ASSERT_TRUE(write_png_file(path.string().c_str(), w, h, pixels.data(), false)) << path;
}

// A short silent 16-bit mono WAV.
inline void write_wav(const std::filesystem::path &path, int samples) {
    write_bytes(path, wav_bytes(22050, uint32_t(samples)));
}

// A one-note type-0 MIDI file.
inline void write_midi(const std::filesystem::path &path) {
    std::vector<uint8_t> b = {'M', 'T', 'h',  'd',  0,   0,   0,    6,    0,    0,  0,    1,
                              0,   96,  'M',  'T',  'r', 'k', 0,    0,    0,    12, 0x00, 0x90,
                              60,  64,  0x60, 0x80, 60,  0,   0x00, 0xFF, 0x2F, 0};
    write_bytes(path, b);
}

// Every file of the game's list: the sheets cut to their true piece sizes, the
// single pictures small so that the long scenarios stay quick (the staff roll as
// wide as the screen).
inline void install_assets(const std::filesystem::path &protect) {
    for (const AssetFile &f : asset_files) {
        const std::filesystem::path path = protect / f.file;
        if (f.kind == ASSET_KIND_SHEET)
            write_picture(path, f.width, f.height, 0xFF808080);
        else if (f.kind == ASSET_KIND_PICTURE && f.height > 480) // the staff roll
            write_picture(path, 640, 64, 0xFFFFFFFF);
        else if (f.kind == ASSET_KIND_PICTURE)
            write_picture(path, 64, 48, 0xFF203040);
        else if (f.kind == ASSET_KIND_MUSIC)
            write_midi(path);
        else
            write_wav(path, 2205);
    }
}

// Where the file of catalogue stage n lies in the game folder.
inline std::filesystem::path catalogue_path(const GameFolder &folder, int n) {
    std::string file = catalogue_row(n).file;
    return folder.data() / file.substr(file.find('\\') + 1);
}

// A stage cleared within a few hundred passes: one plain block to clear, tucked
// in the top-left corner, and a row of goal blocks that any ball climbing from
// the paddle runs into.
inline std::vector<int32_t> small_stage() {
    std::vector<int32_t> grid = empty_grid();
    grid[cell_index(0, 0)] = 0;
    for (int c = 0; c < GRID_SIZE; ++c)
        grid[cell_index(c, 8)] = 42;
    return grid;
}

// Keys and mouse per pass, and hooks between passes.
class ScriptedGame {
  public:
    GameFolder folder;

    ScriptedGame() {
        fresh_game();
        install_assets(folder.data() / "protect");
    }

    // Key held down through passes from..to (inclusive).
    void hold(int key, int from, int to) {
        for (int p = from; p <= to; ++p)
            keys_[p].insert(key);
    }
    void press(int key, int pass) { hold(key, pass, pass); }
    // The player closes the window in this pass.
    void close_window(int pass) { closes_.insert(pass); }
    // The mouse stands at (x, y) from this pass on.
    void mouse(int pass, int x, int y) { mouse_[pass] = {x, y}; }
    // Runs at the start of the pass, before the game's own work: it sees the
    // state the previous pass left.
    void at(int pass, std::function<void()> hook) { hooks_[pass].push_back(std::move(hook)); }
    // Runs at the start of every pass.
    void every_pass(std::function<void(int pass)> hook) { watchers_.push_back(std::move(hook)); }

    // A second start of the program in the same game folder, with a fresh script.
    void restart() {
        fresh_game();
        keys_.clear();
        closes_.clear();
        mouse_.clear();
        hooks_.clear();
        watchers_.clear();
    }

    // Runs the game until it ends by itself or `passes` passes have run; answers
    // the exit code (0 when the pass limit closed the window).
    int run(int passes) {
        headless_set_script([this](int pass, HeadlessInput &input) {
            // Hooks first, so that they may still plan this pass's keys and mouse.
            for (auto &watch : watchers_)
                watch(pass);
            auto hook = hooks_.find(pass);
            if (hook != hooks_.end())
                for (auto &h : hook->second)
                    h();
            for (auto &k : input.keys)
                k = 0;
            input.close_window = closes_.count(pass) > 0;
            auto held = keys_.find(pass);
            if (held != keys_.end())
                for (int key : held->second)
                    input.keys[key] = 1;
            auto moved = mouse_.upper_bound(pass);
            if (moved != mouse_.begin()) {
                --moved;
                input.mouse_x = moved->second.first;
                input.mouse_y = moved->second.second;
            }
        });
        headless_set_pass_limit(passes);
        return game_main();
    }

  private:
    std::map<int, std::set<int>> keys_;
    std::set<int> closes_;
    std::map<int, std::pair<int, int>> mouse_;
    std::map<int, std::vector<std::function<void()>>> hooks_;
    std::vector<std::function<void(int)>> watchers_;
};

// Log helpers.
inline std::vector<LogEntry> draws_of(ImageHandle image) {
    std::vector<LogEntry> out;
    for (const LogEntry &e : headless_log())
        if (e.kind == LogKind::image && e.handle == image) out.push_back(e);
    return out;
}
inline std::vector<LogEntry> entries(LogKind kind, int handle) {
    std::vector<LogEntry> out;
    for (const LogEntry &e : headless_log_of(kind))
        if (e.handle == handle) out.push_back(e);
    return out;
}
inline std::vector<int> passes_of(const std::vector<LogEntry> &log) {
    std::vector<int> out;
    for (const LogEntry &e : log)
        if (out.empty() || out.back() != e.pass) out.push_back(e.pass);
    return out;
}
inline std::vector<std::string> message_boxes() {
    std::vector<std::string> out;
    for (const LogEntry &e : headless_log_of(LogKind::message_box))
        out.push_back(e.text);
    return out;
}
inline bool drawn_in(ImageHandle image, int pass) {
    for (const LogEntry &e : draws_of(image))
        if (e.pass == pass) return true;
    return false;
}

// Timing of the usual road: Enter in pass 1 hands the opening over to the title
// at once; a shot fired from paddle_x 200 in pass 2 reaches the stage select
// target in pass 31, and the stage select has faded in after pass 82.
constexpr int TITLE_PASS = 1;
constexpr int TITLE_SHOT_PASS = 2;
constexpr int SELECT_ENTERED_PASS = 31;
constexpr int SELECT_READY_PASS = 83; // first pass in which the stage select takes input

inline void go_to_stage_select(ScriptedGame &game) {
    game.press(KEY_ENTER, TITLE_PASS);
    game.press(KEY_Z, TITLE_SHOT_PASS);
}

// From a fresh start into a run of the centred stage (stage 1): the stage select's
// frame shot from under it. Answers the pass in which the run starts.
inline int start_centred_stage(ScriptedGame &game) {
    go_to_stage_select(game);
    const int frame_fire = SELECT_READY_PASS + 2;
    game.mouse(SELECT_READY_PASS, 300, 300); // paddle under the frame
    game.press(KEY_Z, frame_fire);
    return frame_fire + 79;
}

// A shot fired in pass `fire` stands at this y after pass p.
constexpr int shot_y_after(int fire, int p) {
    return 420 - 4 * (p - fire + 1);
}

} // namespace screens_test
