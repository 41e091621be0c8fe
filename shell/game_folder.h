// Where the game's files are. Every file is named from the current folder
// ("プログラム\..."), as the installed launcher arranges by starting the game in
// the player's game folder. Typed from elsewhere (build/game/zoruteka from the
// project folder), the game looks beside its executable too.
#pragma once

#include <string>
#include <vector>

#include "shell/options.h"

// The folder to move to before anything is read: "" when `here` holds the data
// folder プログラム (or neither place does: then the game says what it cannot
// load, as ever), else the executable's folder when that one holds it.
std::string game_folder_beside(const std::string &here, const std::string &executable);

// The command line's file values ("--record FILE", "--replay=FILE") made absolute
// from `here`, so they still name what the player typed once the game has moved.
void file_values_from(const std::string &here, std::vector<std::string> &args,
                      const CommandOption *options, int count);

// main(): moves into the game folder when the current one has no data folder and
// the executable's has; says on stderr which folder is used then.
void find_game_folder(std::vector<std::string> &args);
