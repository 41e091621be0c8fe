// The block grid's step of a play frame: draw the blocks, apply every cell's rule
// to every ball in play, count the cells that need no clearing.
#pragma once

#include <cstdint>

#include "stage/stage_files.h"

struct GridPassState {
    // Opacity of each ghost block, laid out like play_grid. Never reset between
    // runs: a ghost still fading when a run ends goes on fading in the next.
    int32_t fade_grid[GRID_CELLS];
    // The slot being tested against the current cell; the splitter ends the
    // cell's loop by moving it to the end of the pool.
    int ball_index;
};

extern GridPassState grid_state;

// Column by column, top to bottom: draw, fade, ball loop, count.
void grid_pass();
// Back to program start (all fades 0).
void reset_grid_state();
