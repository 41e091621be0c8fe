// The shell's calls that the rest of a pass may make: ending the program from
// inside a pass, and the boxes every screen shares.
//
// play/ and stage/ stand on state/ and the platform, never on shell/; these four
// are the only way down from the shell that they use, declared here so that they
// need no shell/ header. The shell defines them: end_program, show_fatal_data_error
// and show_save_failed in shell/main_loop.cpp, player_says_yes in
// shell/questions.cpp. Called from the main thread, inside a pass of the main loop.
#pragma once

// Ends the program with this exit code: unwinds to game_main (an exception it
// alone catches), which answers the code. For data too damaged to go on with
// (stage/stage_files.cpp).
[[noreturn]] void end_program(int exit_code);

// The damaged-data box ("エラー"); the caller then ends the program with 1.
void show_fatal_data_error();

// The box that tells the player a save file or user stage could not be written
// (stage/stage_files.cpp, the shell's saving).
void show_save_failed();

// A question with the answers "はい" and "いいえ", "いいえ" the default (and the
// answer of Escape): for a command that throws something away (stage/editor.cpp,
// the shell's settings). True for "はい".
bool player_says_yes(const char *question, const char *caption);
