// Firing a new ball from the paddle with Z (up-left) or X (up-right).
#pragma once

// Fires one ball for the key if it went down in this frame, a ball is in stock,
// the stage is not cleared and a slot is free.
void launch_ball(int scan_code);
