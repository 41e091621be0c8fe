// The balls' own step of a play frame: draw, move, walls, paddle and loss.
#pragma once

// Playfield limits the balls turn at (the ball's top-left corner).
constexpr int RIGHT_WALL_X = 413; // at or beyond: turn left
constexpr int LEFT_WALL_X = 24;   // at or below: turn right
constexpr int TOP_WALL_Y = 24;    // at or above: turn down
constexpr int PADDLE_BAND_TOP = 441;
constexpr int PADDLE_BAND_BOTTOM = 460;
constexpr int BALL_LOST_Y = 480;

// Slots 0 to 499 in turn: each ball in play is drawn where it stands, then moved,
// turned at the walls and on the paddle, and lost once it falls to the bottom.
void ball_pass(int speed, int half_width);
// Every ball in play where it stands, nothing moved: the paused run's picture.
void draw_balls_still();
