// The grid pass's own state. Owned by play/grid_pass.cpp.
#pragma once

#include <cstdint>

#include "state/stage_records.h"

struct GridPassState {
    // Opacity of each ghost block, laid out like play_grid. Never reset between
    // runs: a ghost still fading when a run ends goes on fading in the next.
    int32_t fade_grid[GRID_CELLS];
    // The slot being tested against the current cell; the splitter ends the
    // cell's loop by moving it to the end of the pool.
    int ball_index;
};

extern GridPassState grid_state;

// Back to program start (all fades 0).
void reset_grid_state();
