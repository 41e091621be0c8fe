// Drives the stage editor through whole passes of the real main loop, headless,
// with a scripted mouse in a temporary game folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "stage/editor.h"
#include "stage/stage_files.h"
#include "state/loop_state.h"
#include "tests/test_support.h"

// Where the mouse is in one pass and whether the left button is held.
struct MouseStep {
    int x = 700, y = 700; // off the window: over no target
    bool held = false;
    int key = -1; // a key down in this pass (KEY_ESCAPE...), -1 none
    bool close_window = false;
};

inline MouseStep press(int x, int y) {
    return {x, y, true};
}
inline MouseStep hover(int x, int y) {
    return {x, y, false};
}
inline MouseStep rest() {
    return {};
}
// The centre of grid cell (c, r).
inline MouseStep press_cell(int c, int r) {
    return press(25 * c + 12, 25 * r + 12);
}

inline std::vector<MouseStep> repeat(MouseStep step, int passes) {
    return std::vector<MouseStep>(size_t(passes), step);
}

inline int32_t &editor_cell(int c, int r) {
    return stages.editor.editor_grid[cell_index(c, r)];
}

struct EditorTest : testing::Test {
    GameFolder folder;

    void SetUp() override {
        fresh_game();
        // Fresh progress on disk, so start-up shows no box of its own.
        std::vector<int32_t> save(103, 0);
        save[0] = 15;
        save[53] = 1;
        write_bytes(folder.data() / "save.pack", words_to_bytes(save));
    }

    // Runs one editor pass per step, entered as from the stage select (full
    // fade). `setup` runs just before the first editor pass; `after(pass)` sees
    // the state once pass `pass` (from 1) has run. Answers game_main's exit code.
    int run(const std::vector<MouseStep> &steps, std::function<void()> setup = {},
            std::function<void(int pass)> after = {}) {
        headless_set_script([&](int pass, HeadlessInput &in) {
            if (pass == 1) {
                loop.screen_state = SCREEN_EDITOR;
                loop.fade_level = 255;
                loop.music_started = 1;
                if (setup) setup();
            } else if (after) {
                after(pass - 1);
            }
            // Past the steps the run is ended as from outside: nothing is asked.
            if (size_t(pass) > steps.size()) {
                in.end_program = true;
                return;
            }
            const MouseStep &step = steps[size_t(pass) - 1];
            in.mouse_x = step.x;
            in.mouse_y = step.y;
            in.mouse_buttons = step.held ? 1 : 0;
            for (uint8_t &key : in.keys)
                key = 0;
            if (step.key >= 0) in.keys[step.key] = 1;
            in.close_window = step.close_window;
        });
        return game_main();
    }
};
