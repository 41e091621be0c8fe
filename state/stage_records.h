// Stage grids, the two stage file layouts and the records through which stages
// reach play and the editor. Owned by stage/stage_files.cpp.
//
// A StageGrid is 361 BlockCodes stored column by column: cell (c, r) is element
// c * 19 + r and covers the screen square at (25c, 25r). -1 is an empty cell.
#pragma once

#include <cstdint>

constexpr int GRID_SIZE = 19;
constexpr int GRID_CELLS = GRID_SIZE * GRID_SIZE;

inline int cell_index(int column, int row) {
    return column * GRID_SIZE + row;
}

// A catalogue stage file as read: the grid and its validity marker (must be 1).
struct EditorStageRecord {
    int32_t editor_grid[GRID_CELLS];
    int32_t valid_marker;
};
static_assert(sizeof(EditorStageRecord) == 1448);

// The user stage file "プログラム\su01.pack".
struct UserStageFile {
    int32_t grid[GRID_CELLS];
    int32_t speed;      // 1..7
    int32_t half_width; // 0..190
};
static_assert(sizeof(UserStageFile) == 1452);

struct StageRecords {
    int32_t play_grid[GRID_CELLS];   // the stage being played, changed by play
    EditorStageRecord editor;        // the editor's grid; also the catalogue read buffer
    UserStageFile user_stage_buffer; // the user stage and the editor's settings
};

extern StageRecords stages;
