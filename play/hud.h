// The heads-up display beside the playfield: pierce timer, time bar and texts.
#pragma once

#include <cstdint>

constexpr int PIERCE_MS = 5000;
constexpr int TIME_BAR_LEFT = 450;
constexpr int TIME_BAR_RIGHT = 625;
constexpr int TIME_BAR_TOP = 375;
constexpr int TIME_BAR_BOTTOM = 400;

// Ends pierce mode once its 5000 ms are up; while it is off, keeps the bar empty.
void update_pierce_timer();
// The outline and the part of the 5000 ms still to run, in hud_colour.
void draw_time_bar();
// The same at a clock reading of the caller's: the paused run's bar stands still.
void draw_time_bar_at(uint32_t now);
// Labels and values at x 450. high_score is shown only when show_high_score is set.
void draw_hud_texts(bool show_high_score, int high_score);
