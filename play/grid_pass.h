// The block grid's step of a play frame: draw the blocks, apply every cell's rule
// to every ball in play, count the cells that need no clearing.
#pragma once

#include "state/grid_state.h"

// Column by column, top to bottom: draw, fade, ball loop, count.
void grid_pass();
