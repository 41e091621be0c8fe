// The menu paddle and its shot, worked the same way on the title and the stage
// select: move the paddle along the bottom, fire with Z or X, and whatever target
// the shot flies through is chosen.
#pragma once

// Where the paddle rides and where a shot starts.
constexpr int MENU_PADDLE_Y = 420;
// A shot that has flown off the top, or was spent on a target, sits at -9 or above it.
constexpr int MENU_SHOT_SPENT_Y = -9;

// Z or X pressed in this pass, with no shot in flight: a shot leaves the paddle.
void fire_menu_shot();
// The shot in flight is drawn and climbs 4 pixels; it ends once it is past the top.
void fly_menu_shot();
// The paddle body and its two end caps around paddle_x.
void draw_menu_paddle();
// Follows the mouse or the arrow keys, whichever the player touched last.
void steer_menu_paddle();

// A target's inclusive hit ranges on screen.
struct TargetArea {
    int left, right, top, bottom;
};
// True when the shot's corner lies in the area. Looks only at the position, so a
// spent shot (y -9 or less) hits nothing.
bool menu_shot_hits(const TargetArea &area);
// Spends the shot on a target: it is drawn once more and hits nothing after.
void spend_menu_shot();
