// The ball pool's operations (the pool itself is in state/ball_pool.h).
#pragma once

#include "state/ball_pool.h"

// Lowest slot whose ball is not in play, or BALL_SLOTS when every slot is taken.
int first_free_slot();

// Puts a ball into play in a slot (position only; its direction codes stay).
void put_ball_in_play(int slot, int x, int y);
// Takes a ball out of play (its position and codes stay in the slot).
void take_ball_out_of_play(int slot);
