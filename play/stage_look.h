// The stage's own look in play: background, HUD colour and the big stage numerals.
#pragma once

constexpr int NUMERALS_Y = 250;

// Sets hud_colour and draws the background and numerals for the stage number.
// Numbers without a look of their own draw nothing and keep the colour.
void draw_stage_look(int stage_number);
