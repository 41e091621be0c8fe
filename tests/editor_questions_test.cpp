// The editor asks before a painting su01.pack does not hold is thrown away: by
// Load, by Back, and by leaving the game (Escape, the window's close button), which
// offers to save the stage. And its first visit starts from the saved stage's
// speed and paddle width.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "shell/quit.h"
#include "tests/editor_session.h"

namespace {

const MouseStep LOAD = press(550, 437);
const MouseStep BACK = press(100, 12);

std::filesystem::path user_stage(const GameFolder &folder) {
    return folder.data() / "su01.pack";
}

// su01.pack holding 7 at (3, 3) and 5 at (4, 4), speed 4, half-width 20.
std::vector<int32_t> saved_stage_words() {
    std::vector<int32_t> words = empty_grid();
    words[cell_index(3, 3)] = 7;
    words[cell_index(4, 4)] = 5;
    words.push_back(4);
    words.push_back(20);
    return words;
}

MouseStep with_key(int key) {
    MouseStep step;
    step.key = key;
    return step;
}

MouseStep closing() {
    MouseStep step;
    step.close_window = true;
    return step;
}

} // namespace

TEST_F(EditorTest, LoadAndBackAskFirstWhenThePaintingIsNotSaved) {
    struct Case {
        const char *name;
        MouseStep button;
        int32_t painted; // at (3, 3): 7 is what su01.pack holds, 9 is new
        std::vector<int> answers;
        bool asks, acts;
    };
    const char *const load_question = "ロード\nセーブしていないブロックがあります。ステージを読み込"
                                      "むと消えます。読み込みますか？";
    const char *const back_question = "戻る\nセーブしていないブロックがあります。"
                                      "ステージセレクトに戻ると消えます。戻りますか？";
    const Case cases[] = {
        {"load, as saved", LOAD, 7, {}, false, true},
        {"load, new block, default no", LOAD, 9, {}, true, false},
        {"load, new block, yes", LOAD, 9, {0}, true, true},
        {"back, as saved", BACK, 7, {}, false, true},
        {"back, new block, default no", BACK, 9, {}, true, false},
        {"back, new block, yes", BACK, 9, {0}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_game();
        write_bytes(user_stage(folder), words_to_bytes(saved_stage_words()));
        headless_queue_choices(c.answers);
        bool is_load = c.button.x == LOAD.x;
        int32_t cell_after = 0, other_after = 0, screen_after = 0;
        run(
            {rest(), c.button}, [&] { editor_cell(3, 3) = c.painted; },
            [&](int pass) {
                if (pass != 2) return;
                cell_after = editor_cell(3, 3);
                other_after = editor_cell(4, 4);
                screen_after = loop.screen_state;
            });
        auto asked = headless_log_of(LogKind::choice_box);
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(asked[0].text, is_load ? load_question : back_question);
            EXPECT_EQ(asked[0].x, 1); // "いいえ": a slip keeps the painting
        }
        if (is_load) {
            EXPECT_EQ(cell_after, c.acts ? 7 : c.painted);
            EXPECT_EQ(other_after, c.acts ? 5 : -1);
        } else {
            EXPECT_EQ(screen_after, c.acts ? SCREEN_STAGE_SELECT : SCREEN_EDITOR);
            EXPECT_EQ(cell_after, c.painted); // Back itself leaves the grid as it was
        }
    }
}

// Held on Load, the button asks once: the answer holds until it comes up.
TEST_F(EditorTest, LoadAsksOncePerPress) {
    std::vector<MouseStep> steps = repeat(LOAD, 4);
    run(steps, [] { editor_cell(6, 6) = 3; });
    EXPECT_EQ(headless_log_of(LogKind::choice_box).size(), 1u);
    EXPECT_EQ(editor_cell(6, 6), 3);
}

TEST_F(EditorTest, LeavingTheGameAsksToSaveAnUnsavedPainting) {
    struct Case {
        const char *name;
        MouseStep leave;
        int32_t painted;
        std::vector<int> answers;
        bool asks, ends;
        int32_t saved_after; // what su01.pack holds at (3, 3) afterwards
    };
    const Case cases[] = {
        {"escape, as saved", with_key(KEY_ESCAPE), 7, {}, false, true, 7},
        {"escape, the default saves the stage", with_key(KEY_ESCAPE), 9, {}, true, true, 9},
        {"escape, without saving", with_key(KEY_ESCAPE), 9, {QUIT_WITHOUT_SAVING}, true, true, 7},
        {"escape, back to the editor",
         with_key(KEY_ESCAPE),
         9,
         {QUIT_BACK_TO_GAME},
         true,
         false,
         7},
        {"close, the default saves the stage", closing(), 9, {}, true, true, 9},
        {"close, back to the editor", closing(), 9, {QUIT_BACK_TO_GAME}, true, false, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_game();
        write_bytes(user_stage(folder), words_to_bytes(saved_stage_words()));
        headless_queue_choices(c.answers);
        EXPECT_EQ(run({rest(), c.leave, rest(), rest()}, [&] { editor_cell(3, 3) = c.painted; }),
                  0);
        EXPECT_EQ(headless_pass(), c.ends ? 2 : 5);
        auto asked = headless_log_of(LogKind::choice_box);
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(asked[0].text, "終了\nセーブしていないステージがあります。"
                                     "ステージをセーブしてから終了しますか？");
            EXPECT_EQ(asked[0].x, QUIT_SAVING);
        }
        EXPECT_TRUE(headless_log_of(LogKind::message_box).empty()); // saved without a word
        auto words = bytes_to_words(read_bytes(user_stage(folder)));
        ASSERT_EQ(words.size(), 363u);
        EXPECT_EQ(words[cell_index(3, 3)], c.saved_after);
        if (c.saved_after == 9) { // the stage's settings are saved with it
            EXPECT_EQ(words[361], 4);
            EXPECT_EQ(words[362], 20);
        }
    }
}

// When the stage cannot be written, the box asks again, says so, and leaving
// without saving is now what Enter does.
TEST_F(EditorTest, AStageSaveThatFailsOnTheWayOutAsksAgainWithLeavingTheDefault) {
    write_bytes(user_stage(folder), words_to_bytes(saved_stage_words()));
    struct rlimit saved_limit;
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_limit;
    small.rlim_cur = 100; // su01.pack is 1452 bytes: its write stops half-way
    setrlimit(RLIMIT_FSIZE, &small);
    int code = run({rest(), with_key(KEY_ESCAPE), rest()}, [] { editor_cell(3, 3) = 9; });
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, saved_handler);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(headless_pass(), 2);
    auto asked = headless_log_of(LogKind::choice_box);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, "終了\nステージをセーブできませんでした。セーブせずに終了しますか？");
    EXPECT_EQ(asked[1].x, QUIT_WITHOUT_SAVING);
    EXPECT_EQ(bytes_to_words(read_bytes(user_stage(folder))), saved_stage_words());
}

TEST_F(EditorTest, TheFirstVisitStartsFromTheSavedStagesSettings) {
    struct Case {
        const char *name;
        bool file;
        int32_t speed_before, half_width_before; // 0, 0: the editor never shown yet
        int32_t speed, half_width;
    };
    const Case cases[] = {
        {"first visit, a saved stage", true, 0, 0, 4, 20},
        {"first visit, none saved", false, 0, 0, 1, 0},
        {"a later visit keeps its own", true, 2, 30, 2, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_game();
        std::filesystem::remove(user_stage(folder));
        if (c.file) write_bytes(user_stage(folder), words_to_bytes(saved_stage_words()));
        int32_t speed = -1, half_width = -1;
        run(
            {rest(), rest()},
            [&] {
                stages.user_stage_buffer.speed = c.speed_before;
                stages.user_stage_buffer.half_width = c.half_width_before;
            },
            [&](int pass) {
                if (pass != 1) return;
                speed = stages.user_stage_buffer.speed;
                half_width = stages.user_stage_buffer.half_width;
            });
        EXPECT_EQ(speed, c.speed);
        EXPECT_EQ(half_width, c.half_width);
        EXPECT_EQ(editor_cell(3, 3), -1); // the grid is not loaded with them
    }
}
