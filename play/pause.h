// Pause: P or the Pause key holds a stage run or a test play still, and the same key
// lets it go on. Nothing of the run moves while it stands: no ball, no block, no
// paddle, no sound, and the pierce timer's clock leaves the paused time out.
#pragma once

// Called by play_frame first: takes a press of P or Pause, and while the run is
// paused draws it dimmed with the words for going on and answers true (the frame
// then does nothing else). Touches pause_state and, on going on, run.pierce_start.
bool paused_frame(int half_width, int stage_number);

// The words over the paused field; kept here, the one place they are written.
extern const char *const paused_words;
