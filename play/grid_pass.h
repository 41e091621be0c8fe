// The block grid's step of a play frame: draw the blocks, apply every cell's rule
// to every ball in play, count the cells that need no clearing.
#pragma once

#include "state/grid_state.h"

// Column by column, top to bottom: draw, fade, ball loop, count.
void grid_pass();

// The blocks as they stand, nothing moved or counted: the paused run's picture.
// A ghost is shown at its present fade.
void draw_blocks_still();

// The same pass with every cell's ball loop walking all 500 slots, as the rules
// state it. grid_pass stops each loop after the last slot that can hold a ball and
// must leave exactly the same state; the tests compare the two.
void grid_pass_every_slot();
