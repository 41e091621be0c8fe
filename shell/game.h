// The program as a whole: start-up, the main loop and the ways it ends.
#pragma once

// Runs start-up and the main loop; answers the exit code:
// -1 the platform could not start, 0 Escape or window closed, 1 fatal data error.
int game_main();

// Ends the program from anywhere inside a pass with this exit code.
// The main loop unwinds and game_main answers the code.
[[noreturn]] void end_program(int exit_code);

// The damaged-data box; the caller then ends the program with 1.
void show_fatal_data_error();

// The box that tells the player a save file or user stage could not be written.
void show_save_failed();

// Brings every piece of game state back to its program-start value.
void reset_game_state();
