// The paddle in play: steered by the mouse or the arrow keys, drawn along y 450.
#pragma once

constexpr int PADDLE_BODY_Y = 450;
constexpr int PADDLE_CAP_Y = 447;
constexpr int PADDLE_KEY_STEP = 6;

// Switches between mouse and arrow control, moves the paddle and keeps it in the field.
void control_paddle(int half_width);
// Body slices out to half_width on both sides of paddle_x, an end cap at each end.
void draw_paddle(int half_width);
