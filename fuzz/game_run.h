// The whole game, headless, for the fuzz targets of the player's files: a game
// folder with small stand-ins for every asset and plain catalogue stages, and a
// scripted run from start-up through the screens that read the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_game {

// Makes the game folder the working folder (once per process) and puts back a
// fresh save file, the plain stage 1 and no user stage, as the last run may have
// changed them.
void prepare_folder();
// Replaces a file of the game folder ("プログラム/save.pack") with the input.
void write_game_folder_file(const char *path, const uint8_t *data, size_t size);

// Where catalogue stage n (1..50) lies in the game folder.
std::string catalogue_stage_file(int n);

// Start-up, the title, the stage select, then one stage entered by a shot from the
// stage select at `target_x` (300: the centred stage; 200: test play of the user
// stage) and played for a few hundred passes with the paddle swept and balls
// launched. Answers game_main's exit code.
int run_into_stage(int target_x);

} // namespace fuzz_game
