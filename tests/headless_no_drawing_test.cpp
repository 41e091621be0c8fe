// Skipping the drawing changes nothing the game decides: the same scripted game
// (menus, catalogue stages played by the playtest's controller, a clear, a
// failure, the editor) is run with and without drawing, and the whole game state
// is compared pass by pass.
#include <gtest/gtest.h>

#include <optional>

#include "platform/headless.h"
#include "shell/screens.h"
#include "state/ball_pool.h"
#include "state/game_state.h"
#include "state/run_state.h"
#include "tests/screens_fixture.h"
#include "tools/playtest/controller.h"
#include "tools/stagetool/stage_text.h"

namespace {

using namespace screens_test;

const std::string kStageDir = std::string(ZORUTEKA_SOURCE_DIR) + "/data/stages/";

void install_catalogue_stage(const GameFolder &folder, int n) {
    bool ok = false;
    stagetext::Legend legend;
    std::string error;
    ASSERT_TRUE(stagetext::parse_legend(stagetext::read_text_file(kStageDir + "legend.txt", ok),
                                        legend, error))
        << error;
    char name[16];
    std::snprintf(name, sizeof name, "%02d.txt", n);
    stagetext::Stage stage;
    ASSERT_TRUE(stagetext::parse_stage_text(stagetext::read_text_file(kStageDir + name, ok), legend,
                                            stage, error))
        << error;
    write_bytes(catalogue_path(folder, n), stagetext::stage_bytes(stage));
}

// What the scenario went through, to be sure it tests what it says.
struct Seen {
    bool clear = false, failure = false, editor = false;
    int most_balls = 0;
};

// One stop of the scenario: a stage started from the stage select and played for
// at most `budget` passes (then left with Space), or the editor.
struct Stop {
    int stage; // 0: the editor
    int budget;
    bool hands_off = false; // fire one ball and let it fall
};

constexpr Stop kStops[] = {
    {1, 1500},       // real stage 1
    {2, 4000},       // two blocks: played to the clear, which unlocks stage 3
    {3, 1000, true}, // a stock of one, lost: the failure banner
    {47, 1500},      // ghosts and hidden blocks
    {48, 3000},      // splitters, warps, black holes, score blocks
    {0, 150},        // the editor: painting, settings, saving
};

// Plays the scenario from program start in a fresh folder; answers the state hash
// before every pass and after the last. With `copy_at`, copies the state found
// before that pass into `copy`.
std::vector<uint64_t> play_scenario(bool skip_drawing, Seen &seen, int copy_at = -1,
                                    GameStateCopy *copy = nullptr) {
    ScriptedGame game;
    std::vector<int32_t> grid = empty_grid();
    grid[cell_index(7, 9)] = 1;
    grid[cell_index(9, 8)] = 21;
    write_stage_file(catalogue_path(game.folder, 2), grid);
    for (int n : {1, 3, 47, 48})
        install_catalogue_stage(game.folder, n);
    headless_skip_drawing(skip_drawing);
    headless_seed_random(11);

    std::vector<uint64_t> hashes;
    size_t stop = 0;
    int run_passes = 0;
    int editor_passes = 0;
    bool shot_fired = false;
    std::optional<playtest::PaddleController> controller;
    headless_set_script([&](int pass, HeadlessInput &in) {
        headless_clear_log();
        hashes.push_back(hash_game_state());
        if (pass == copy_at && copy) copy_game_state(*copy);
        for (auto &k : in.keys)
            k = 0;
        in.mouse_buttons = 0;
        if (pass == 1) {
            progress.unlocked[1] = progress.unlocked[46] = progress.unlocked[47] = 1;
            in.keys[KEY_ENTER] = 1;
            return;
        }
        if (pass == 2) {
            in.keys[KEY_Z] = 1;
            return;
        }
        if (stop >= std::size(kStops)) {
            in.close_window = true;
            return;
        }
        const Stop &s = kStops[stop];
        switch (loop.screen_state) {
        case SCREEN_STAGE_SELECT: {
            if (run_passes > 0 || editor_passes > 0) {
                // Back from a stop: on to the next one.
                if (kStops[stop].stage == 3 && progress.ball_stock == 15) seen.failure = true;
                run_passes = editor_passes = 0;
                shot_fired = false;
                if (++stop >= std::size(kStops)) return;
            }
            const Stop &next = kStops[stop];
            if (loop.fade_level < 255) return;
            int target_x = next.stage == 0 ? 400 : 300;
            in.mouse_x = target_x;
            in.mouse_y = 470;
            if (next.stage > 0) {
                int want = centred_scroll_of(next.stage);
                in.keys[KEY_UP] = menu.stage_scroll > want;
                in.keys[KEY_DOWN] = menu.stage_scroll < want;
                if (menu.stage_scroll != want) return;
                if (next.hands_off) progress.ball_stock = 1;
            }
            if (!shot_fired && menu.menu_shot_active == 0 && loop.paddle_x == target_x) {
                in.keys[KEY_Z] = 1;
                shot_fired = true;
            }
            return;
        }
        case SCREEN_STAGE_RUN: {
            if (run_passes++ == 0) controller.emplace(uint64_t(stop) + 5);
            seen.most_balls = std::max(seen.most_balls, ball_pool.balls_on_screen);
            if (run.clear_count >= GRID_CLEARED) seen.clear = true;
            if (run_passes > s.budget) {
                in.keys[KEY_SPACE] = run_passes == s.budget + 1;
                return;
            }
            if (s.hands_off) {
                in.keys[KEY_Z] = run_passes == 2;
                in.mouse_x = 600;
                return;
            }
            controller->play_pass(pass, in);
            return;
        }
        case SCREEN_EDITOR: {
            seen.editor = true;
            ++editor_passes;
            // Paint a row with the button held, then nudge the paddle width and
            // the speed, then save.
            in.mouse_x = 40 + 2 * std::min(editor_passes, 100);
            in.mouse_y = editor_passes < 100 ? 160 : 470;
            in.mouse_buttons = editor_passes < 100 ? 1 : 0;
            if (editor_passes >= 105 && editor_passes < 115) {
                in.mouse_x = 560, in.mouse_y = 460, in.mouse_buttons = editor_passes % 2;
            } else if (editor_passes >= 115 && editor_passes < 135) {
                in.mouse_x = 10, in.mouse_y = 85, in.mouse_buttons = 1;
            } else if (editor_passes == 140) {
                in.mouse_x = 470, in.mouse_y = 435, in.mouse_buttons = 1;
            }
            if (editor_passes > s.budget) ++stop;
            return;
        }
        default:
            return;
        }
    });
    headless_set_pass_limit(40000);
    game_main();
    hashes.push_back(hash_game_state());
    headless_set_script(nullptr);
    headless_skip_drawing(false);
    return hashes;
}

TEST(HeadlessNoDrawing, WholeGameStateIsTheSamePassByPass) {
    Seen drawn_seen, skipped_seen;
    std::vector<uint64_t> drawn = play_scenario(false, drawn_seen);
    std::vector<uint64_t> skipped = play_scenario(true, skipped_seen);

    // The scenario went where it says.
    EXPECT_TRUE(drawn_seen.clear);
    EXPECT_TRUE(drawn_seen.failure);
    EXPECT_TRUE(drawn_seen.editor);
    EXPECT_GT(drawn_seen.most_balls, 1);
    EXPECT_GT(drawn.size(), 8000u);

    size_t n = std::min(drawn.size(), skipped.size());
    size_t first = n;
    for (size_t i = 0; i < n; ++i)
        if (drawn[i] != skipped[i]) {
            first = i;
            break;
        }
    if (first < n) {
        // Find which field went apart, by playing both up to that pass again.
        GameStateCopy a{}, b{};
        Seen ignored;
        play_scenario(false, ignored, int(first) + 1, &a);
        play_scenario(true, ignored, int(first) + 1, &b);
        ADD_FAILURE() << "the state differs before pass " << first + 1 << ": "
                      << first_state_difference(a, b);
    }
    EXPECT_EQ(drawn.size(), skipped.size());
}

TEST(HeadlessNoDrawing, DrawingOperationsAnswerAsTheyWouldAndTouchNothing) {
    GameFolder folder;
    fresh_game();
    install_assets(folder.data() / "protect");
    ImageHandle picture = load_image("プログラム\\protect\\haikei01.png", 0);
    ASSERT_NE(picture, -1);
    ColorValue red = make_color(255, 0, 0);
    draw_box(0, 0, 10, 10, red, 1);
    std::vector<uint32_t> before(headless_back_buffer(), headless_back_buffer() + 640 * 480);
    headless_clear_log();

    headless_skip_drawing(true);
    EXPECT_EQ(clear_screen(), 0);
    EXPECT_EQ(draw_image(5, 5, picture, 0), 0);
    EXPECT_EQ(draw_image(5, 5, -1, 0), -1);
    EXPECT_EQ(draw_image(5, 5, 9999, 0), -1);
    EXPECT_EQ(draw_box(20, 20, 40, 40, red, 1), 0);
    EXPECT_EQ(draw_text(50, 50, "スコア", red), 0);
    EXPECT_EQ(draw_text(50, 50, nullptr, red), -1);
    EXPECT_EQ(draw_text_format(50, 70, red, "%d個", 15), 0);
    EXPECT_EQ(draw_text_format(50, 70, red, nullptr), -1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), headless_back_buffer()));
    EXPECT_TRUE(headless_log_of(LogKind::image).empty());
    EXPECT_TRUE(headless_log_of(LogKind::box).empty());
    EXPECT_TRUE(headless_log_of(LogKind::text).empty());

    // Off again: drawing is back, and headless_enable always starts with it on.
    headless_skip_drawing(false);
    EXPECT_EQ(clear_screen(), 0);
    EXPECT_EQ(headless_pixel(1, 1), headless_rgb(0, 0, 0));
    headless_skip_drawing(true);
    headless_enable();
    draw_box(0, 0, 10, 10, red, 1);
    EXPECT_EQ(headless_pixel(1, 1), headless_rgb(255, 0, 0));
}

} // namespace
