// Save and Load in the editor, through the real su01.pack in the game folder.
#include <gtest/gtest.h>

#include "tests/editor_session.h"

namespace {

const MouseStep SAVE = press(475, 437);
const MouseStep LOAD = press(550, 437);
const MouseStep CLEAR = press(487, 337);
const MouseStep HALF_WIDTH_DOWN = press(612, 462);
const MouseStep SPEED_DOWN = press(12, 237);

// Counts over the whole log, so the result covers all passes run so far. The text must match
// exactly; a box with other wording is not counted.
int save_boxes() {
    int boxes = 0;
    for (const LogEntry &e : headless_log_of(LogKind::message_box))
        if (e.text == "セーブ\n正常にセーブされました。") ++boxes;
    return boxes;
}

// Writes straight into the editor grid, with no mouse step. (1, 1) and (16, 17) are opposite
// corners of the area that keeps its blocks, so the border pass leaves all four cells alone. Code
// 0 is a real block here; an empty cell is -1.
void paint_sample_stage() {
    editor_cell(1, 1) = 0;
    editor_cell(2, 1) = 56;
    editor_cell(16, 17) = 12;
    editor_cell(8, 9) = 30;
}

// Save comes first so that Clear, in pass 3, finds each painted block in the file and empties the
// grid without asking. The settings are then moved away from their saved values, so Load has
// something to restore.
TEST_F(EditorTest, SaveClearLoadRestoresGridSpeedAndHalfWidth) {
    std::vector<MouseStep> steps = {SAVE, rest(), CLEAR};
    for (MouseStep s : repeat(HALF_WIDTH_DOWN, 5))
        steps.push_back(s);
    for (MouseStep s : repeat(SPEED_DOWN, 1))
        steps.push_back(s);
    steps.push_back(LOAD);
    // Passes count from 1, so the last step's pass number equals the number of steps: 1 save, 1
    // rest, 1 clear, 5 half-width, 1 speed and 1 load make 10.
    const int load_pass = int(steps.size());
    std::vector<int32_t> saved_grid;
    run(
        steps,
        [] {
            paint_sample_stage();
            stages.user_stage_buffer.speed = 3;
            stages.user_stage_buffer.half_width = 50;
            editor_state.speed_repeat_guard = 10;
        },
        [&](int pass) {
            if (pass == 1) {
                // Taken after the pass that saved and before Clear, as the reference for both the
                // file and the reloaded grid.
                saved_grid.assign(std::begin(stages.editor.editor_grid),
                                  std::end(stages.editor.editor_grid));
            }
            // Pass 9, the last before Load: five presses took the half-width from 50 to 45 and one
            // took the speed from 3 to 2.
            if (pass == load_pass - 1) {
                EXPECT_EQ(editor_cell(8, 9), -1); // cleared
                EXPECT_EQ(stages.user_stage_buffer.half_width, 45);
                EXPECT_EQ(stages.user_stage_buffer.speed, 2);
            }
        });
    // The file: the grid column by column, then speed and half-width.
    std::vector<int32_t> words = bytes_to_words(read_bytes(folder.data() / "su01.pack"));
    // 19 x 19 = 361 grid words, then speed at index 361 and half-width at 362.
    ASSERT_EQ(words.size(), 363u);
    EXPECT_EQ(words[361], 3);
    EXPECT_EQ(words[362], 50);
    EXPECT_EQ(std::vector<int32_t>(words.begin(), words.begin() + 361), saved_grid);
    EXPECT_EQ(words[cell_index(16, 17)], 12);
    EXPECT_EQ(words[cell_index(2, 1)], 56);

    // After Load: the saved stage is back in the editor with its settings.
    EXPECT_EQ(std::vector<int32_t>(std::begin(stages.editor.editor_grid),
                                   std::end(stages.editor.editor_grid)),
              saved_grid);
    EXPECT_EQ(stages.user_stage_buffer.speed, 3);
    EXPECT_EQ(stages.user_stage_buffer.half_width, 50);
    EXPECT_EQ(save_boxes(), 1);
}

TEST_F(EditorTest, SaveRepeatsWithItsBoxOnEveryFrameTheButtonIsHeld) {
    run({SAVE, SAVE, SAVE, hover(475, 437), SAVE});
    // Passes 1, 2, 3 and 5 hold the button; the hover in pass 4 saves nothing.
    EXPECT_EQ(save_boxes(), 4);
    // 363 words of 4 bytes: each save replaces the file instead of adding to it.
    EXPECT_EQ(read_bytes(folder.data() / "su01.pack").size(), 1452u);
}

TEST_F(EditorTest, LoadWithoutAFileOrAnyEarlierStageGivesPlainBlocksInsideTheBorder) {
    // Pass 1 loads (the buffer's grid is all zeros at program start); pass 2's
    // grid pass empties the border.
    run({LOAD, rest()}, {}, [](int pass) {
        // Still filled right after Load, which is why a second pass is needed before the border
        // can be checked.
        if (pass == 1) {
            EXPECT_EQ(editor_cell(0, 0), 0);
        }
    });
    for (int c = 0; c < GRID_SIZE; ++c) {
        for (int r = 0; r < GRID_SIZE; ++r) {
            // The kept area is 16 columns by 17 rows, so it is not symmetric: column 17 is border
            // while row 17 is not.
            bool inside = c >= 1 && c <= 16 && r >= 1 && r <= 17;
            EXPECT_EQ(editor_cell(c, r), inside ? 0 : -1) << c << ", " << r;
        }
    }
    EXPECT_EQ(stages.user_stage_buffer.speed, 1);
    EXPECT_EQ(stages.user_stage_buffer.half_width, 0);
    // A missing file is passed over silently, and loading does not create one.
    EXPECT_TRUE(headless_log_of(LogKind::message_box).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "su01.pack"));
}

TEST_F(EditorTest, LoadWithoutAFileGivesBackTheLastSavedGridAndKeepsTheSettings) {
    // Saved, then the file goes away; the buffer still holds the saved grid.
    run(
        {SAVE, CLEAR, HALF_WIDTH_DOWN, LOAD},
        [] {
            paint_sample_stage();
            stages.user_stage_buffer.speed = 4;
            stages.user_stage_buffer.half_width = 30;
        },
        [&](int pass) {
            // Runs after pass 1 has saved, so the later passes find no file.
            if (pass == 1) std::filesystem::remove(folder.data() / "su01.pack");
        });
    EXPECT_EQ(editor_cell(8, 9), 30);
    EXPECT_EQ(editor_cell(16, 17), 12);
    EXPECT_EQ(stages.user_stage_buffer.speed, 4);
    // 30 less the single press in pass 3.
    EXPECT_EQ(stages.user_stage_buffer.half_width, 29);
}

TEST_F(EditorTest, ALoadedStageLosesItsBorderOnTheNextFrame) {
    // Every cell is filled, border included, so the cells found empty later were emptied by the
    // editor and not by the file.
    std::vector<int32_t> grid(361, 5);
    grid.push_back(2);   // speed
    grid.push_back(100); // half-width
    write_bytes(folder.data() / "su01.pack", words_to_bytes(grid));
    run({LOAD, rest()});
    EXPECT_EQ(editor_cell(0, 3), -1);
    EXPECT_EQ(editor_cell(17, 3), -1);
    EXPECT_EQ(editor_cell(3, 18), -1);
    EXPECT_EQ(editor_cell(3, 3), 5);
    EXPECT_EQ(stages.user_stage_buffer.speed, 2);
    EXPECT_EQ(stages.user_stage_buffer.half_width, 100);
}

} // namespace
