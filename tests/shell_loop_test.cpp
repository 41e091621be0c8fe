// The main loop: how the program ends, the key hold counters, the mouse sample
// and the cursor rule, driven through whole passes of the real loop.
#include <gtest/gtest.h>

#include "shell/progress.h"
#include "state/loop_state.h"
#include "tests/test_support.h"

namespace {

// A save file with fresh progress, so start-up shows no boxes and writes nothing.
void write_fresh_save(const GameFolder &folder) {
    // The quit tests read the best score from word 2 and the second stage's unlock from word 54;
    // both stay 0 here, which is what makes the progress fresh.
    std::vector<int32_t> words(103, 0);
    words[0] = 15;
    words[1] = 1;
    words[53] = 1;
    write_bytes(folder.data() / "save.pack", words_to_bytes(words));
}

// Each test gets its own fixture object and so its own folder. The save has to be in place before
// game_main runs, or start-up would not find it.
struct LoopTest : testing::Test {
    GameFolder folder;
    void SetUp() override {
        fresh_game();
        write_fresh_save(folder);
    }
};

TEST_F(LoopTest, EscapeInTheFirstPassEndsWithZeroAndWritesNothing) {
    auto before = read_bytes(folder.data() / "save.pack");
    headless_set_script([](int, HeadlessInput &in) { in.keys[KEY_ESCAPE] = 1; });
    EXPECT_EQ(game_main(), 0);
    EXPECT_EQ(headless_pass(), 1);
    EXPECT_EQ(read_bytes(folder.data() / "save.pack"), before);
    EXPECT_TRUE(headless_log_of(LogKind::message_box).empty());
    // Comparing the save's bytes would miss a new file beside it, so the regular files under the
    // folder are counted too; the one expected is save.pack.
    int files = 0;
    for (auto &entry : std::filesystem::recursive_directory_iterator(folder.dir)) {
        if (entry.is_regular_file()) ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(LoopTest, ClosingTheWindowEndsWithZero) {
    headless_set_script([](int pass, HeadlessInput &in) { in.close_window = pass == 5; });
    EXPECT_EQ(game_main(), 0);
    EXPECT_EQ(headless_pass(), 5);
}

// The script runs before the pass reads its input, so the counters it sees in pass p are those
// pass p - 1 left. Passes 2 to 6 give five entries: Enter, down in passes 1 to 3, counts 1, 2, 3
// and falls straight back to 0, while Z with 2 or 0xFF never leaves 0.
TEST_F(LoopTest, OnlyASnapshotByteOfExactlyOneCountsAsDown) {
    std::vector<int> enter, z;
    headless_set_script([&](int pass, HeadlessInput &in) {
        if (pass > 1) {
            enter.push_back(loop.key_hold[KEY_ENTER]);
            z.push_back(loop.key_hold[KEY_Z]);
        }
        in.keys[KEY_Z] = pass <= 3 ? 2 : 0xFF;
        in.keys[KEY_ENTER] = pass <= 3 ? 1 : 0;
        in.close_window = pass == 6;
    });
    game_main();
    EXPECT_EQ(enter, (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_EQ(z, (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(LoopTest, AKeyHeldAtStartCountsOneInTheFirstPass) {
    int first = -1;
    headless_set_script([&](int pass, HeadlessInput &in) {
        if (pass == 2) first = loop.key_hold[KEY_X];
        in.keys[KEY_X] = 1;
        in.close_window = pass == 3;
    });
    game_main();
    EXPECT_EQ(first, 1);
}

// Pass 1 is skipped, so samples[i] is the value after pass i + 1, and the 70 passes give 69
// entries. With the position equal to the pass number, a sample also tells in which pass it was
// taken.
TEST_F(LoopTest, TheMouseIsSampledInPass32AndEvery32PassesAfter) {
    std::vector<int> samples; // sample x seen after each pass
    headless_set_script([&](int pass, HeadlessInput &in) {
        if (pass > 1) samples.push_back(loop.mouse_sample_x);
        in.mouse_x = pass; // the position is the pass number
        in.mouse_y = -pass;
        in.close_window = pass == 70;
    });
    game_main();
    ASSERT_EQ(samples.size(), 69u);
    EXPECT_EQ(samples[30], 0);  // after pass 31
    EXPECT_EQ(samples[31], 32); // after pass 32
    EXPECT_EQ(samples[62], 32); // after pass 63
    EXPECT_EQ(samples[63], 64); // after pass 64
    EXPECT_EQ(loop.mouse_sample_y, -64);
}

TEST_F(LoopTest, TheMouseIsNotClampedToTheWindow) {
    headless_set_script([](int pass, HeadlessInput &in) {
        in.mouse_x = -40;
        in.mouse_y = 700;
        in.close_window = pass == 2;
    });
    game_main();
    EXPECT_EQ(loop.mouse_x, -40);
    EXPECT_EQ(loop.mouse_y, 700);
}

// Entries are seen one pass late: the four values belong to passes 1 to 4, so the editor forced in
// passes 2 and 3 gives the two true ones in the middle.
TEST_F(LoopTest, TheCursorShowsOnlyOnTheEditor) {
    std::vector<bool> visible;
    headless_set_script([&](int pass, HeadlessInput &in) {
        if (pass > 1) visible.push_back(headless_cursor_visible());
        // Force the screen before the pass reads it: editor for passes 2 and 3.
        if (pass == 2) loop.screen_state = SCREEN_EDITOR;
        if (pass == 4) loop.screen_state = SCREEN_STAGE_SELECT;
        in.close_window = pass == 5;
    });
    game_main();
    EXPECT_EQ(visible, (std::vector<bool>{false, true, true, false}));
}

TEST_F(LoopTest, EveryPassStartsFromABlackBackBuffer) {
    // The box covers the whole 640 by 480 picture in pass 2, so a white centre after pass 3 would
    // mean that the old picture had been kept.
    headless_set_script([](int pass, HeadlessInput &in) {
        if (pass == 2) draw_box(0, 0, 640, 480, make_color(255, 255, 255), 1);
        in.close_window = pass == 3;
    });
    game_main();
    // The mask drops the top byte, so only the low 24 bits have to be black.
    EXPECT_EQ(headless_pixel(320, 240) & 0xFFFFFF, 0u);
}

} // namespace
