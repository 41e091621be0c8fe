// The editor's mouse targets: palette, tools on the grid, the border, Back and
// the order in which touching command buttons win.
#include <gtest/gtest.h>

#include "tests/editor_session.h"

namespace {

TEST_F(EditorTest, PalettePressesSelectTheirPiece) {
    struct Case {
        MouseStep mouse;
        int selected; // selected_code after the pass
    };
    const std::vector<Case> cases = {
        {press(475, 50), 8},   // row 1, second piece
        {press(450, 225), 56}, // the lone piece below the block
        {press(450, 25), 0},   // top-left corner of the palette
        {press(624, 224), 55}, // bottom-right corner of the 7 by 8 block
        {press(624, 199), 48}, // one row up
        {press(474, 249), 56}, // bottom-right corner of piece 56
        {press(499, 49), 1},   // piece 1's far corner
        {hover(475, 50), 1},   // no button: no pick
        {press(475, 225), 1},  // where a piece 57 would be: nothing
        {press(625, 100), 1},  // right of the palette
        {press(550, 24), 1},   // above it
        {press(449, 100), 1},  // left of it (grid column 17)
        {press(500, 250), 1},  // below it
    };
    std::vector<MouseStep> steps;
    for (const Case &c : cases)
        steps.push_back(c.mouse);
    run(steps, {}, [&](int pass) {
        const Case &c = cases[size_t(pass) - 1];
        EXPECT_EQ(editor_state.selected_code, c.selected)
            << "pass " << pass << " at (" << c.mouse.x << ", " << c.mouse.y << ")";
    });
    EXPECT_EQ(editor_state.selected_code, 1);
}

TEST_F(EditorTest, ToolButtonsChooseTheToolAndEachToolActsOnACell) {
    struct Case {
        MouseStep mouse;
        int tool;     // editor_tool after the pass
        int cell_5_5; // cell (5, 5) after the pass
        int cell_6_6; // cell (6, 6) after the pass
    };
    const std::vector<Case> cases = {
        {press_cell(5, 5), 0, 12, -1}, // place: an occupied cell keeps its block
        {press_cell(6, 6), 0, 12, 3},  // place: an empty cell takes the piece
        {press(560, 330), 1, 12, 3},   // overwrite tool button
        {press_cell(5, 5), 1, 3, 3},   // overwrite replaces
        {press(590, 390), 2, 3, 3},    // erase tool button
        {press_cell(5, 5), 2, -1, 3},  // erase empties
        {hover(162, 162), 2, -1, 3},   // over (6, 6) without the button
        {press(460, 380), 0, -1, 3},   // place tool button
        {press(625, 350), 1, -1, 3},   // overwrite's far corner
        {press(600, 400), 2, -1, 3},   // erase's far corner
        {press(500, 400), 0, -1, 3},   // place's far corner
    };
    std::vector<MouseStep> steps;
    for (const Case &c : cases)
        steps.push_back(c.mouse);
    run(
        steps,
        [] {
            editor_cell(5, 5) = 12;
            editor_state.selected_code = 3;
        },
        [&](int pass) {
            const Case &c = cases[size_t(pass) - 1];
            EXPECT_EQ(editor_state.editor_tool, c.tool) << "pass " << pass;
            EXPECT_EQ(editor_cell(5, 5), c.cell_5_5) << "pass " << pass;
            EXPECT_EQ(editor_cell(6, 6), c.cell_6_6) << "pass " << pass;
        });
}

TEST_F(EditorTest, DraggingWithTheButtonHeldPaintsEveryCellPassedOver) {
    std::vector<MouseStep> steps;
    for (int c = 2; c <= 9; ++c)
        steps.push_back(press_cell(c, 4));
    run(steps);
    for (int c = 2; c <= 9; ++c)
        EXPECT_EQ(editor_cell(c, 4), 0) << "column " << c;
    EXPECT_EQ(editor_cell(1, 4), -1);
    EXPECT_EQ(editor_cell(10, 4), -1);
}

// Only columns 1..16 and rows 1..17 keep a block, with any painting tool.
TEST_F(EditorTest, BlocksPaintedOnTheBorderVanishInTheSameFrame) {
    struct Cell {
        int c, r, kept;
    };
    const std::vector<Cell> cells = {{0, 5, -1},  {17, 5, -1}, {18, 12, -1}, {10, 0, -1},
                                     {5, 18, -1}, {0, 0, -1},  {18, 18, -1}, {1, 1, 9},
                                     {16, 17, 9}, {16, 1, 9},  {1, 17, 9}};
    for (int tool : {EDITOR_TOOL_PLACE, EDITOR_TOOL_OVERWRITE}) {
        std::vector<MouseStep> steps;
        for (const Cell &cell : cells)
            steps.push_back(press_cell(cell.c, cell.r));
        run(
            steps,
            [&] {
                editor_state.editor_tool = tool;
                editor_state.selected_code = 9;
            },
            [&](int pass) {
                const Cell &cell = cells[size_t(pass) - 1];
                EXPECT_EQ(editor_cell(cell.c, cell.r), cell.kept)
                    << "tool " << tool << " cell (" << cell.c << ", " << cell.r << ")";
            });
        fresh_game();
    }
}

TEST_F(EditorTest, BackReturnsToTheStageSelectWithMusicAndFadeToStartAgain) {
    for (MouseStep back : {press(50, 0), press(224, 25), press(137, 12)}) {
        int speed_text_in_first_pass = 0;
        // (224, 25) also lies on grid cell (8, 1): the erase tool keeps that press
        // from painting a block there, which Back would first ask about.
        auto erase = [] { editor_state.editor_tool = EDITOR_TOOL_ERASE; };
        run({back, rest()}, erase, [&](int pass) {
            if (pass != 1) return;
            EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
            EXPECT_EQ(loop.music_started, 0);
            EXPECT_EQ(loop.fade_level, 0); // not raised again by the same frame
            // The rest of the frame ran: settings held in range and drawn.
            EXPECT_EQ(stages.user_stage_buffer.speed, 1);
            for (const LogEntry &e : headless_log_of(LogKind::text))
                if (e.pass == 1 && e.x == 5 && e.y == 205) ++speed_text_in_first_pass;
        });
        EXPECT_EQ(speed_text_in_first_pass, 1) << back.x << ", " << back.y;
        fresh_game();
    }
}

TEST_F(EditorTest, BackIsNotPressedJustOutsideItsRectangle) {
    run({press(49, 10), press(225, 10), press(137, 26), hover(137, 12)});
    EXPECT_EQ(loop.screen_state, SCREEN_EDITOR);
}

// Save and Load touch at x 500; Load touches the half-width buttons at y 450.
// The earlier command wins. The buffer holds a grid the editor does not, so
// Save (editor grid into the buffer) and Load (buffer into the editor) differ.
TEST_F(EditorTest, WhereCommandButtonsTouchTheEarlierOneWins) {
    struct Case {
        MouseStep mouse;
        bool saved;     // su01.pack written
        bool loaded;    // editor grid taken from the buffer
        int half_width; // after the pass, from 20
    };
    const std::vector<Case> cases = {
        {press(500, 440), true, false, 20},  // Save, not Load
        {press(501, 440), false, true, 20},  // Load
        {press(500, 450), true, false, 20},  // Save's corner
        {press(550, 450), false, true, 20},  // Load, not half-width up
        {press(600, 450), false, true, 20},  // Load, not half-width down
        {press(550, 451), false, false, 21}, // half-width up below Load
        {press(600, 451), false, false, 19}, // half-width down below Load
    };
    for (const Case &c : cases) {
        // The painting is not saved: Load asks first, and is told yes.
        if (c.loaded) headless_queue_choices({0});
        run({c.mouse},
            [] {
                editor_cell(3, 3) = 7;
                stages.user_stage_buffer.grid[cell_index(4, 4)] = 11;
                stages.user_stage_buffer.half_width = 20;
                stages.user_stage_buffer.speed = 2;
            },
            {});
        std::string where = std::to_string(c.mouse.x) + ", " + std::to_string(c.mouse.y);
        EXPECT_EQ(std::filesystem::exists(folder.data() / "su01.pack"), c.saved) << where;
        EXPECT_EQ(editor_cell(4, 4) == 11, c.loaded) << where;
        EXPECT_EQ(stages.user_stage_buffer.half_width, c.half_width) << where;
        std::filesystem::remove(folder.data() / "su01.pack");
        fresh_game();
    }
}

TEST_F(EditorTest, ClearEmptiesTheWholeGridOnEveryHeldFrame) {
    headless_queue_choices({0}); // "はい": the unsaved painting may go
    run(
        {press(450, 325), press(525, 350), press(490, 340)},
        [] {
            for (int32_t &cell : stages.editor.editor_grid)
                cell = 4;
        },
        [&](int pass) {
            for (int32_t cell : stages.editor.editor_grid)
                ASSERT_EQ(cell, -1) << "pass " << pass;
            if (pass < 3) editor_cell(8, 8) = 4; // the next held frame clears it too
        });
    EXPECT_EQ(editor_cell(8, 8), -1);
}

} // namespace
