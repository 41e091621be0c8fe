// A paddle player for recording scripted games (the executable's hidden option
// --autoplay): during a stage run or test play it launches a ball whenever none is
// in play and moves the mouse under the ball that will come down first. On every
// other screen the keyboard and the mouse answer as usual. With the environment
// variable ZORUTEKA_AUTOPLAY_MISS set it keeps the paddle away from the balls
// (to record a lost stage). The kit asks it through
// replay_set_input_override, so a recording holds the answers it gave.
#pragma once

#include <cstdint>

void autoplay_input(uint8_t *keys, int *mouse_x, int *mouse_y);
