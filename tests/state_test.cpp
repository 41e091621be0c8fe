// The whole game's state: every field listed, one reset, a hash that is stable
// and sees every field, and a copy that brings a game back exactly.
#include <gtest/gtest.h>

#include "play/run_state.h"
#include "stage/stage_files.h"
#include "state/game_state.h"
#include "tests/screens_fixture.h"

namespace {

using namespace screens_test;

TEST(GameState, EveryRecordIsListedFieldByField) {
    for (int part = 0; part < GAME_STATE_PARTS; ++part) {
        SCOPED_TRACE(game_state_part_name(part));
        EXPECT_EQ(game_state_listed_bytes(part), game_state_part_bytes(part));
    }
}

TEST(GameState, ResetHashIsTheSameOnEveryBuild) {
    fresh_game();
    reset_game_state();
    set_random_state(0);
    // Fixed by the field list and FNV-1a over little-endian values: a change here
    // means a record changed, and every recorded replay with it.
    EXPECT_EQ(hash_game_state(), 0xce0bbe8fb7116395ull) << std::hex << hash_game_state();
}

TEST(GameState, ResetBringsEveryRecordBack) {
    fresh_game();
    reset_game_state();
    uint64_t fresh = hash_game_state();
    loop.key_hold[200] = 3;
    progress.ball_stock = 9;
    menu.staff_roll_y = -4;
    asset.burokku01[7] = 12;
    run.pierce_start = 77;
    ball_pool.dir_y[499] = 2;
    grid_state.fade_grid[360] = 5;
    stages.user_stage_buffer.half_width = 190;
    editor_state.editor_tool = 2;
    EXPECT_NE(hash_game_state(), fresh);
    reset_game_state();
    EXPECT_EQ(hash_game_state(), fresh);
    EXPECT_EQ(asset.haikei01, -1);
}

// One changed field: the hash sees it, and the difference names it.
TEST(GameState, HashAndDifferenceSeeEachField) {
    struct Case {
        const char *name;
        void (*change)(GameStateCopy &);
    };
    const Case cases[] = {
        {"loop.screen_state", [](GameStateCopy &c) { c.loop.screen_state = 3; }},
        {"loop.key_hold[57]", [](GameStateCopy &c) { c.loop.key_hold[57] = 1; }},
        {"progress.unlocked[49]", [](GameStateCopy &c) { c.progress.unlocked[49] = 1; }},
        {"menu.stage_scroll", [](GameStateCopy &c) { c.menu.stage_scroll = 160; }},
        {"asset.handle[0]", [](GameStateCopy &c) { c.asset.haikei01 = 4; }},
        {"run.hud_colour", [](GameStateCopy &c) { c.run.hud_colour = 1; }},
        {"ball_pool.balls_on_screen", [](GameStateCopy &c) { c.ball_pool.balls_on_screen = 1; }},
        {"grid_state.ball_index", [](GameStateCopy &c) { c.grid_state.ball_index = 1; }},
        {"stages.editor.valid_marker", [](GameStateCopy &c) { c.stages.editor.valid_marker = 1; }},
        {"editor_state.selected_code", [](GameStateCopy &c) { c.editor_state.selected_code = 56; }},
        {"random.state", [](GameStateCopy &c) { c.random_state ^= 1ull << 63; }},
    };
    fresh_game();
    reset_game_state();
    static GameStateCopy base, changed;
    copy_game_state(base);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        changed = base;
        c.change(changed);
        EXPECT_NE(hash_game_state(changed), hash_game_state(base));
        EXPECT_EQ(first_state_difference(base, changed), c.name);
    }
    EXPECT_EQ(first_state_difference(base, base), "");
}

// A game copied in the middle of a stage run and put back goes on exactly as it
// went the first time, random numbers included.
TEST(GameState, CopyAndRestoreReplayTheSamePasses) {
    constexpr int COPY_PASS = 150, LAST_PASS = 400;
    static GameStateCopy saved;
    std::vector<uint64_t> first, second;
    auto play = [&](std::vector<uint64_t> &hashes, bool restore) {
        ScriptedGame game;
        std::vector<int32_t> grid = empty_grid();
        for (int c = 0; c < 19; ++c)
            grid[cell_index(c, 3)] = c % 5; // a row of mixed blocks
        grid[cell_index(9, 6)] = 21;
        write_stage_file(game.folder.data() / "state.dat", grid);
        game.at(1, [] {
            progress.ball_stock = 15;
            begin_stage_run();
            run.run_stage = 1;
            run.run_speed = 4;
            run.run_half_width = 50;
            load_stage_file("プログラム\\state.dat");
        });
        for (int p = 2; p < LAST_PASS; p += 40)
            game.press(KEY_Z, p);
        game.hold(KEY_LEFT, 60, 90);
        game.hold(KEY_RIGHT, 200, 260);
        game.at(COPY_PASS, [&] {
            if (restore) {
                // Scramble everything first: whatever the copy misses shows.
                reset_game_state();
                set_random_state(12345);
                restore_game_state(saved);
            } else {
                copy_game_state(saved);
            }
        });
        game.every_pass([&](int pass) {
            if (pass > COPY_PASS) hashes.push_back(hash_game_state());
        });
        game.run(LAST_PASS);
    };
    play(first, false);
    play(second, true);
    ASSERT_GE(first.size(), size_t(LAST_PASS - COPY_PASS));
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back()); // the balls did move
}

} // namespace
