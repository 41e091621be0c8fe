// The editor's Clear asks first when it would throw away a block that the saved
// user stage (su01.pack) does not hold, once per press of the button.
#include <gtest/gtest.h>

#include "tests/editor_session.h"

namespace {

const MouseStep CLEAR = press(487, 337);

// A user stage file holding `code` at cell (3, 3), speed 4, half-width 20.
void write_user_stage(const std::filesystem::path &path, int32_t code) {
    std::vector<int32_t> words = empty_grid();
    words[cell_index(3, 3)] = code;
    words.push_back(4);
    words.push_back(20);
    write_bytes(path, words_to_bytes(words));
}

} // namespace

TEST_F(EditorTest, ClearAsksOnlyWhenABlockIsNotInTheSavedStage) {
    constexpr int NO_FILE = -2;
    struct Case {
        const char *name;
        int32_t saved;   // the code su01.pack holds at (3, 3), or NO_FILE
        int32_t painted; // the code the editor holds there (-1: nothing painted)
        std::vector<int> answers;
        bool asks, clears;
    };
    const Case cases[] = {
        {"empty grid", NO_FILE, -1, {}, false, true},
        {"painted, nothing saved, default no", NO_FILE, 7, {}, true, false},
        {"painted, nothing saved, yes", NO_FILE, 7, {0}, true, true},
        {"painted as saved", 7, 7, {}, false, true},
        {"painted over the saved block", 7, 9, {}, true, false},
        {"saved block erased, nothing new", 7, -1, {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_game();
        std::filesystem::remove(folder.data() / "su01.pack");
        if (c.saved != NO_FILE) write_user_stage(folder.data() / "su01.pack", c.saved);
        headless_queue_choices(c.answers);
        run({rest(), CLEAR, rest()}, [&] { editor_cell(3, 3) = c.painted; });

        auto asked = headless_log_of(LogKind::choice_box);
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(asked[0].text,
                      "クリア\nセーブしていないブロックがあります。すべて消しますか？");
            EXPECT_EQ(asked[0].choices, (std::vector<std::string>{"はい", "いいえ"}));
            EXPECT_EQ(asked[0].x, 1); // "いいえ" is the default
        }
        EXPECT_EQ(editor_cell(3, 3), c.clears ? -1 : c.painted);
        // Asking reads the file and never changes it, nor the user stage in memory.
        if (c.saved != NO_FILE) {
            EXPECT_EQ(bytes_to_words(read_bytes(folder.data() / "su01.pack"))[cell_index(3, 3)],
                      c.saved);
        }
    }
}

// Held on, the button asks once and keeps the answer; pressed again, it asks again.
TEST_F(EditorTest, ClearAsksOncePerPressOfTheButton) {
    headless_queue_choices({1, 0}); // no, then yes
    std::vector<MouseStep> steps = repeat(CLEAR, 5);
    steps.push_back(rest());
    steps.push_back(CLEAR);
    steps.push_back(rest());
    std::vector<int32_t> cell_after;
    run(
        steps, [] { editor_cell(5, 5) = 3; },
        [&](int) { cell_after.push_back(editor_cell(5, 5)); });
    auto asked = headless_log_of(LogKind::choice_box);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].pass, 1);
    EXPECT_EQ(asked[1].pass, 7);
    EXPECT_EQ(cell_after, (std::vector<int32_t>{3, 3, 3, 3, 3, 3, -1, -1}));
}
