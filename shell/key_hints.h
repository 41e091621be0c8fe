// The menus' line on how to work the paddle names the keys; it is part of the
// background pictures. Once the player has bound other keys, the line is covered and
// written again as text with the keys' labels.
#pragma once

// The title (y 331) and the stage select (y 452), right after their background,
// under their fade. Draws nothing while the keys are the usual ones.
void draw_bound_keys_hint(int y);
