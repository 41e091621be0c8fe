// Running a replay headless at full speed, for tools/replay and the fixture tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/replay.h"

struct ReplayRunOptions {
    // Files of the game's state at every checkpoint: written by one build, compared
    // field by field by another (same machine), to name the first field that differs.
    std::string states_out;
    std::string states_in;
};

struct ReplayRun {
    bool started = false;
    std::string error; // the replay could not be read
    int exit_code = 0; // the replayed game's
    ReplayReport report;
    std::string first_difference; // from states_in: "pass 120: run.score"
    // --states-out or --states-in could not be written or read (the run still played).
    std::string states_error;
};

// Plays `replay_path` headless in `folder` (a game data folder "プログラム" inside
// it with the stage files and the assets), with `folder` as the working folder for
// the run only. The player's files come from the replay and nothing is written.
ReplayRun run_replay(const std::string &replay_path, const std::filesystem::path &folder,
                     const ReplayRunOptions &options = {});

// Makes a fresh temporary folder holding "プログラム" with every file of the game's
// data folder but the player's own (save.pack, su01.pack); "" on failure. `given`
// is the data folder or the game folder that holds it. The new folder's name
// carries this run's process id.
std::filesystem::path copy_game_folder(const std::filesystem::path &given);
std::filesystem::path game_data_folder(const std::filesystem::path &given);
// Removes the temporary folders of runs no longer alive (killed ones leave theirs);
// answers how many.
int remove_stale_game_folders();

// Writes one of the player's files as the replayed game left it into `saves`
// (--saves): save.pack or su01.pack and nothing else, whatever name the replay
// gives; never through a link or into a pipe. False with a reason.
bool write_player_file(const std::filesystem::path &saves, const ReplayReport::File &f,
                       std::string &error);

// The report as the tool prints it.
std::string describe_run(const ReplayRun &run);
std::string hex_bytes(const std::vector<uint8_t> &bytes);

// What a fixture's ".expected" file holds beside it: the end state hash, the pass
// count, and each of the player's files the game wrote (hex) or "unwritten".
std::string expected_text(const ReplayRun &run);
