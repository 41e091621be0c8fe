// The screen handlers the main loop runs, one pass each, no arguments.
#pragma once

void opening_frame();      // ScreenState 0; runs title_frame itself when it hands over
void title_frame();        // ScreenState 1
void settings_frame();     // ScreenState 2
void stage_select_frame(); // ScreenState 3
void editor_frame();       // ScreenState 4
void options_frame();      // ScreenState 5, the player's options
void staff_roll_step();    // ScreenState 100, from the loop's tail

// Starts catalogue stage n (1..50) or the user stage's test play.
void open_stage(int n);
void start_test_play();
