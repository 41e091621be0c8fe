/*
 * Hands out the lowest free slot and sets or clears its active flag, changing balls_on_screen in
 * step without checking the slot's earlier state.
 */
#include "play/ball_pool.h"

#include <cstring>

int first_free_slot() {
    for (int i = 0; i < BALL_SLOTS; ++i) {
        if (ball_pool.active[i] == 0) return i;
    }
    return BALL_SLOTS;
}

void put_ball_in_play(int slot, int x, int y) {
    ball_pool.active[slot] = 1;
    ball_pool.x[slot] = x;
    ball_pool.y[slot] = y;
    ++ball_pool.balls_on_screen;
}

void take_ball_out_of_play(int slot) {
    ball_pool.active[slot] = 0;
    --ball_pool.balls_on_screen;
}
