// What a ball in play does to one cell of the grid, and the cell to the ball, by
// the cell's BlockCode.
#pragma once

// Block codes with a meaning of their own.
enum BlockCodeValue {
    EMPTY_CELL = -1,
    FIRST_HARD_BLOCK = 10,
    LAST_HARD_BLOCK = 19,
    FIRST_FIVE_HIT_BLOCK = 30,
    LAST_HIT_OF_FIVE = 34,
    RIGHT_ARROW = 35,
    UP_ARROW = 36,
    LEFT_ARROW = 37,
    DOWN_ARROW = 38,
    WARP_BLOCK = 39,
    EXTRA_BALL_BLOCK = 40,
    SPLITTER = 41,
    GOAL_BLOCK = 42,
    WARP_SPLITTER = 43,
    BLACK_HOLE = 44,
    WIDENER = 45,
    NARROWER = 46,
    ALL_UP_BLOCK = 47,
    PIERCE_BLOCK = 48,
    SPEED_UP_BLOCK = 49,
    SLOW_DOWN_BLOCK = 50,
    FULL_WIDTH_BLOCK = 51,
    SCORE_DOUBLER = 52,
    SCORE_TRIPLER = 53,
    SCORE_HALVER = 54,
    HIDDEN_HARD_BLOCK = 55,
    HIDDEN_GHOST_BLOCK = 56,
    GHOST_BLOCK = 57,
    GOAL_MARKER = 70,
};

constexpr int WIDEST_HALF_WIDTH = 190;
constexpr int FASTEST_BLOCK_SPEED = 6;
constexpr int GHOST_FRESH_FADE = 255;

// Codes 0 to 57 act on the balls that reach them; every other code is inert.
inline bool has_contact_rule(int code) {
    return code >= 0 && code <= GHOST_BLOCK;
}

// Applies the rule of the cell's current code to the ball in the slot, once.
void apply_block_rule(int cell, int slot);
