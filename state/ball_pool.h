// Every ball on the playfield: 500 slots in five parallel arrays. Owned by
// play/ball_pool.cpp; the launch, the ball pass, the grid pass and the HUD use it.
//
// A slot keeps its position and direction codes after its ball leaves play; a new
// ball whose creator sets only its position moves off with the codes its slot last held.
#pragma once

#include <cstdint>

constexpr int BALL_SLOTS = 500;

// Direction codes, one per axis: 0 = minus s, 1 = minus (s + 1), 2 = plus s,
// 3 = plus (s + 1). Minus is left on x and up on y.
enum DirectionCode { DIR_BACK = 0, DIR_BACK_FAST = 1, DIR_ON = 2, DIR_ON_FAST = 3 };

struct BallPool {
    int32_t active[BALL_SLOTS]; // 1 = in play
    int32_t x[BALL_SLOTS];      // top-left of the ball picture
    int32_t y[BALL_SLOTS];
    int32_t dir_x[BALL_SLOTS];
    int32_t dir_y[BALL_SLOTS];
    int32_t balls_on_screen; // always the number of slots with active 1
};

extern BallPool ball_pool;

// Pixels one axis moves in one frame for a direction code at base speed s.
inline int direction_step(int code, int speed) {
    switch (code) {
    case DIR_BACK:
        return -speed;
    case DIR_BACK_FAST:
        return -(speed + 1);
    case DIR_ON:
        return speed;
    case DIR_ON_FAST:
        return speed + 1;
    default:
        return 0;
    }
}

// Every slot free and every field 0, as at program start.
void reset_ball_pool();
