// One stage run: the values the stage select hands over and the run's own state.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct RunState {
    // Set by the stage select from the catalogue; changed by blocks during a run.
    int run_stage;      // 1..50, or 100 in test play
    int run_speed;      // ball speed in pixels per frame
    int run_half_width; // paddle half-width in pixels

    int score;
    int stock_at_start; // ball_stock when the run began, given back on Space
    int clear_count;    // cells that need no clearing, counted afresh each frame
    int end_latch;      // 1 until the clear or failure has started its sound
    int pierce_mode;    // 1 while balls pass through blocks
    uint32_t pierce_start; // clock value the time bar measures from
    ColorValue hud_colour;
};

extern RunState run;

// Starts a run (sound, stock copy, balls freed, ScreenState 7, select music off).
// The stage select then sets the run values and loads the grid.
void begin_stage_run();
// One frame of stage play, drawn into the back buffer.
void play_frame(int speed, int half_width, int stage_number);
// Brings the run and the ball pool back to program-start values.
void reset_run_state();
