// One stage run: starting it, its frame, its clear and failure.
#pragma once

#include "state/run_state.h"

// Starts a run (sound, stock copy, balls freed, ScreenState 7, select music off).
// The stage select then sets the run values and loads the grid.
void begin_stage_run();
// One frame of stage play, drawn into the back buffer.
void play_frame(int speed, int half_width, int stage_number);
// The clear handling, on every frame the stage counts as cleared; `leaving` (Space
// in this frame) ends the banner at once.
void cleared_frame(int stage_number, bool leaving);
// The failure handling, on every frame with no ball in play and none in stock
// (unless the stage is cleared in that frame); `leaving` ends the banner at once.
void failed_frame(bool leaving);
