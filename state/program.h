// The ways a pass can end the program, and the boxes shared by every screen.
// Defined by shell/ (main_loop.cpp, progress.cpp); called from anywhere in a pass.
#pragma once

// Ends the program from anywhere inside a pass with this exit code.
// The main loop unwinds and game_main answers the code.
[[noreturn]] void end_program(int exit_code);

// The damaged-data box; the caller then ends the program with 1.
void show_fatal_data_error();

// The box that tells the player a save file or user stage could not be written.
void show_save_failed();

// A question with the answers "はい" and "いいえ", "いいえ" the default (and the
// answer of Escape): for a command that throws something away. True for "はい".
bool player_says_yes(const char *question, const char *caption);
