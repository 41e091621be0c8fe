// The program as a whole: start-up, the main loop and the ways it ends.
#pragma once

#include "state/game_state.h"
#include "state/program.h"

// Runs start-up and the main loop; answers the exit code:
// -1 the platform could not start, 0 Escape or window closed, 1 fatal data error.
int game_main();
