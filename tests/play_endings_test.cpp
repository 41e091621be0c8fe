// How a won or lost run comes back to the stage select, with and without Space,
// through the real main loop: the run is started by a shot at the stage select,
// and a hook sets the board for the ending a few passes later.
#include "tests/screens_fixture.h"

#include <array>

#include "play/ball_pool.h"
#include "play/run_state.h"
#include "tests/play_fixture.h"

using namespace screens_test;

namespace {

constexpr int READY = SELECT_READY_PASS;
constexpr int FIRE = READY + 2;
// The shot from FIRE reaches the frame (y 100) or the test play target (y 348).
constexpr int STAGE_START = FIRE + 79;
constexpr int TEST_PLAY_START = FIRE + 17;
// The passes the clear and failure sounds last in this test's asset folder.
constexpr int CLEAR_PASSES = 30;
constexpr int FAILURE_PASSES = 20;
constexpr int STAGE = 12;

enum class Mode { normal_run, test_play };
enum class Ending {
    clear,             // three balls in play when the last block goes
    failure,           // the last ball lost with an empty stock, a block left
    clear_and_failure, // the last ball lost in the pass the last block goes, stock empty
};
enum class Space { none, first_pass, later_pass, sound_end_pass };

struct Case {
    const char *name;
    Mode mode;
    Ending ending;
    Space space;
    int stock_back;     // ball_stock on the stage select
    bool next_unlocked; // stage 13 open afterwards
    int back_after;     // passes from the first ending pass to the one that returns
};

// A grid with one plain block that no ball comes near.
std::vector<int32_t> one_block_grid() {
    std::vector<int32_t> grid = empty_grid();
    grid[cell_index(15, 1)] = 3;
    return grid;
}

// Sets the board at the start of a pass, so that this very pass ends the run.
void arrange_ending(Mode mode, Ending ending) {
    for (int &cell : stages.play_grid)
        cell = -1;
    if (ending == Ending::failure) stages.play_grid[cell_index(15, 1)] = 3;
    if (ending == Ending::clear) {
        // Five of nine fired in a normal run (test play fires from an endless supply).
        if (mode == Mode::normal_run) progress.ball_stock = 4;
        play_test::place_ball(0, 100, 300, 0, 0);
        play_test::place_ball(1, 150, 300, 2, 0);
        play_test::place_ball(2, 200, 300, 0, 1);
    } else {
        progress.ball_stock = 0;
        play_test::place_ball(0, 100, 478, 2, 2); // lost in this pass's ball pass
    }
}

int space_pass(const Case &c, int first) {
    switch (c.space) {
    case Space::first_pass:
        return first;
    case Space::later_pass:
        return first + 5;
    case Space::sound_end_pass:
        return first + CLEAR_PASSES; // kuria.wav has ended when this pass asks
    default:
        return -1;
    }
}

} // namespace

TEST(PlayEndings, SpaceAndTheBannersEndAWonOrLostRunTheSameWay) {
    const int K = CLEAR_PASSES, G = FAILURE_PASSES;
    const Mode N = Mode::normal_run, T = Mode::test_play;
    const Case cases[] = {
        // Normal run of stage 12 begun with 9 in stock; the clear banks 4 + 3.
        {"clear", N, Ending::clear, Space::none, 7, true, K},
        {"Space in the first cleared pass", N, Ending::clear, Space::first_pass, 7, true, 0},
        {"Space in a later cleared pass", N, Ending::clear, Space::later_pass, 7, true, 5},
        {"Space as the clear sound ends", N, Ending::clear, Space::sound_end_pass, 7, true, K},
        {"failure", N, Ending::failure, Space::none, 15, false, G},
        {"Space on the failure banner", N, Ending::failure, Space::later_pass, 15, false, 5},
        {"clear and failure in one pass", N, Ending::clear_and_failure, Space::none, 15, true, K},
        // Test play never banks or unlocks; a failure still gives a fresh stock.
        {"test: clear", T, Ending::clear, Space::none, 9, false, K},
        {"test: Space in the first cleared pass", T, Ending::clear, Space::first_pass, 9, false, 0},
        {"test: Space in a later cleared pass", T, Ending::clear, Space::later_pass, 9, false, 5},
        {"test: Space as the clear sound ends", T, Ending::clear, Space::sound_end_pass, 9, false,
         K},
        {"test: failure", T, Ending::failure, Space::none, 15, false, G},
        {"test: Space on the failure banner", T, Ending::failure, Space::later_pass, 15, false, 5},
        {"test: clear and failure in one pass", T, Ending::clear_and_failure, Space::none, 15,
         false, K},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game;
        write_wav(game.folder.data() / "protect" / "kuria.wav", 22050 * K / 60);
        write_wav(game.folder.data() / "protect" / "game.wav", 22050 * G / 60);
        go_to_stage_select(game);
        bool normal = c.mode == Mode::normal_run;
        // Test play begun with an empty stock has no ball to lose: it ends in its
        // very first pass, on the board its file holds.
        bool from_file = !normal && c.ending != Ending::clear;
        int start = normal ? STAGE_START : TEST_PLAY_START;
        const int first = from_file ? start : start + 3;
        if (normal) {
            write_stage_file(catalogue_path(game.folder, STAGE), one_block_grid());
        } else {
            std::vector<int32_t> words =
                c.ending == Ending::clear_and_failure ? empty_grid() : one_block_grid();
            words.push_back(2);
            words.push_back(50);
            write_bytes(game.folder.data() / "su01.pack", words_to_bytes(words));
        }
        std::array<int32_t, 50> unlocked_before{};
        game.at(READY - 1, [&] {
            progress.ball_stock = from_file ? 0 : 9;
            progress.unlocked[STAGE - 1] = 1;
            menu.stage_scroll = centred_scroll_of(STAGE);
            std::copy(std::begin(progress.unlocked), std::end(progress.unlocked),
                      unlocked_before.begin());
        });
        game.mouse(FIRE - 2, normal ? 300 : 200, 300);
        game.press(KEY_Z, FIRE);
        if (!from_file) {
            game.at(first, [&] {
                ASSERT_EQ(loop.screen_state, normal ? SCREEN_STAGE_RUN : SCREEN_TEST_PLAY);
                arrange_ending(c.mode, c.ending);
            });
        }
        if (c.space != Space::none) game.press(KEY_SPACE, space_pass(c, first));
        int back_at = -1;
        game.every_pass([&](int pass) {
            if (back_at < 0 && pass > first && loop.screen_state == SCREEN_STAGE_SELECT)
                back_at = pass - 1; // the state the previous pass left
        });
        game.run(first + K + G + 10);

        EXPECT_EQ(back_at - first, c.back_after);
        EXPECT_EQ(progress.ball_stock, c.stock_back);
        for (int i = 0; i < 50; ++i) {
            int want = unlocked_before[i];
            if (normal && i == STAGE && c.next_unlocked) want = 1;
            EXPECT_EQ(progress.unlocked[i], want) << "stage " << i + 1;
        }
        // One ending sound, and only the banner of the ending that counts.
        bool won = c.ending != Ending::failure;
        EXPECT_EQ(entries(LogKind::sound, asset.kuria).size(), won ? 1u : 0u);
        EXPECT_EQ(entries(LogKind::sound, asset.game).size(), won ? 0u : 1u);
        EXPECT_EQ(draws_of(asset.mes[won ? 1 : 0]).size(), 0u);
    }
}
