// Placeholder play until the real rules land.
#include "play/run_state.h"

RunState run;
void begin_stage_run() {}
void play_frame(int, int, int) {}
void reset_run_state() { run = {}; }
