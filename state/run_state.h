// One stage run: the values the stage select hands over and the run's own state.
// Owned by play/stage_run.cpp; the stage select and the loop's tail read it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// clear_count at or above this after the grid pass: the stage is cleared.
constexpr int GRID_CLEARED = 361;
// Stage number play_frame is given in test play of the user stage.
constexpr int TEST_PLAY_STAGE = 100;
constexpr int LAST_STAGE = 50;
// Ball stock a failed run returns with.
constexpr int FRESH_STOCK = 15;

struct RunState {
    // Set by the stage select from the catalogue; changed by blocks during a run.
    int run_stage;      // 1..50, or 100 in test play
    int run_speed;      // ball speed in pixels per frame
    int run_half_width; // paddle half-width in pixels

    int score;
    int stock_at_start;    // ball_stock when the run began, given back on Space
    int clear_count;       // cells that need no clearing, counted afresh each frame
    int end_latch;         // 1 until the clear or failure has started its sound
    int pierce_mode;       // 1 while balls pass through blocks
    uint32_t pierce_start; // clock value the time bar measures from
    ColorValue hud_colour;
};

extern RunState run;

// Brings the run, the ball pool and the ghost fades back to program-start values.
void reset_run_state();
