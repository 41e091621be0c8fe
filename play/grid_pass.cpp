#include "play/grid_pass.h"

#include <cstring>

#include "platform/platform.h"
#include "play/ball_pool.h"
#include "play/block_rules.h"
#include "play/run_state.h"
#include "state/asset_table.h"

namespace {

constexpr int GHOST_FADE_STEP = 7;

// Hidden blocks stay invisible; a ghost is drawn by its own rule, once per ball.
bool drawn_by_the_grid(int code) {
    return code >= 0 && code <= 99 && code != HIDDEN_HARD_BLOCK && code != HIDDEN_GHOST_BLOCK &&
           code != GHOST_BLOCK;
}

bool needs_no_clearing(int code) {
    return code == EMPTY_CELL || (code >= FIRST_HARD_BLOCK && code <= LAST_HARD_BLOCK) ||
           (code >= RIGHT_ARROW && code <= GHOST_BLOCK);
}

void draw_block(int cell, int column, int row) {
    int code = stages.play_grid[cell];
    if (drawn_by_the_grid(code)) draw_image(25 * column, 25 * row, asset.burokku01[code], 1);
}

void fade_ghost(int cell) {
    if (grid_state.fade_grid[cell] > 0) grid_state.fade_grid[cell] -= GHOST_FADE_STEP;
}

// Each ball reads the cell afresh, so it meets whatever the balls before it left.
// A cell whose code has no rule can never change again in this loop.
//
// Slots from `bound` up are all free. A ball created during the pass takes the
// lowest free slot, so it lands above the bound only when every slot below is
// taken, that is on the bound itself: the bound then moves up past it. The loop
// thus meets every ball the full loop would, and ends with the index the full
// loop ends with (the end of the table, unless a rule stopped it or it broke off).
void test_balls_against_cell(int cell, int &bound) {
    for (grid_state.ball_index = 0; grid_state.ball_index < bound; ++grid_state.ball_index) {
        int slot = grid_state.ball_index;
        if (ball_pool.active[slot] != 1) continue;
        if (!has_contact_rule(stages.play_grid[cell])) break;
        apply_block_rule(cell, slot);
        while (bound < BALL_SLOTS && ball_pool.active[bound] != 0)
            ++bound;
    }
    if (grid_state.ball_index == bound) grid_state.ball_index = BALL_SLOTS;
}

// One past the highest slot that is not free (0 when every slot is free).
int taken_slots_bound() {
    int bound = BALL_SLOTS;
    while (bound > 0 && ball_pool.active[bound - 1] == 0)
        --bound;
    return bound;
}

void count_cell(int cell) {
    int code = stages.play_grid[cell];
    if (needs_no_clearing(code)) {
        ++run.clear_count;
    } else if (code == GOAL_MARKER) {
        run.clear_count = GRID_CLEARED;
    }
}

} // namespace

void grid_pass() {
    int bound = taken_slots_bound();
    for (int column = 0; column < GRID_SIZE; ++column) {
        for (int row = 0; row < GRID_SIZE; ++row) {
            int cell = cell_index(column, row);
            draw_block(cell, column, row);
            fade_ghost(cell);
            test_balls_against_cell(cell, bound);
            count_cell(cell);
        }
    }
}

void draw_blocks_still() {
    for (int column = 0; column < GRID_SIZE; ++column) {
        for (int row = 0; row < GRID_SIZE; ++row) {
            int cell = cell_index(column, row);
            draw_block(cell, column, row);
            if (stages.play_grid[cell] == GHOST_BLOCK && grid_state.fade_grid[cell] > 0) {
                set_blend_mode(1, grid_state.fade_grid[cell]);
                draw_image(25 * column, 25 * row, asset.burokku01[GHOST_BLOCK], 1);
                set_blend_mode(0, 0);
            }
        }
    }
}

void grid_pass_every_slot() {
    for (int column = 0; column < GRID_SIZE; ++column) {
        for (int row = 0; row < GRID_SIZE; ++row) {
            int cell = cell_index(column, row);
            draw_block(cell, column, row);
            fade_ghost(cell);
            int every_slot = BALL_SLOTS;
            test_balls_against_cell(cell, every_slot);
            count_cell(cell);
        }
    }
}
