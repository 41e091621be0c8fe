// The whole game's state, listed in one place.
//
// Every global the screens, play and the editor share is one record owned by one
// subsystem (the headers beside this one). This file is the list of them: one call
// brings them all back to program start, one call hashes them, one call copies
// them out and back in. Tools and tests use the hash to tell whether two runs of
// the game are in the same state (replays, the no-drawing mode, fast paths).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "state/asset_table.h"
#include "state/ball_pool.h"
#include "state/editor_state.h"
#include "state/grid_state.h"
#include "state/loop_state.h"
#include "state/menu_state.h"
#include "state/options_state.h"
#include "state/pause_state.h"
#include "state/progress_record.h"
#include "state/run_state.h"
#include "state/stage_records.h"

// A copy of every record and of the random generator.
struct GameStateCopy {
    LoopState loop;
    ProgressRecord progress;
    MenuState menu;
    AssetTable asset;
    RunState run;
    BallPool ball_pool;
    GridPassState grid_state;
    StageRecords stages;
    EditorState editor_state;
    uint64_t random_state;
    // Quiet records: each adds to the hash of the part it belongs to (the pause to
    // "run", the options screen to "menu") only while it is not all zeros.
    PauseState pause;
    OptionsState options;
};

// Brings every piece of game state back to its program-start value (handles -1,
// everything else 0). The random generator is the platform's and keeps its seed.
void reset_game_state();

// A stable 64-bit hash of every field of every record and of the random
// generator: the same on every build and machine (fields are hashed one by one as
// little-endian integers, never as raw memory with its padding).
// The parts of the state, in the order the hash takes them.
constexpr int GAME_STATE_PARTS = 10;
const char *game_state_part_name(int part); // "loop", "progress", ... "random"

uint64_t hash_game_state();
// The hash of a copy; with part_hashes (GAME_STATE_PARTS of them), each part's own
// hash too, from which the whole one is made.
uint64_t hash_game_state(const GameStateCopy &copy, uint64_t *part_hashes = nullptr);

void copy_game_state(GameStateCopy &out);
void restore_game_state(const GameStateCopy &in);

// The first field that differs between two copies, named like "run.score" or
// "ball_pool.x[12]"; "" when the copies are equal.
std::string first_state_difference(const GameStateCopy &a, const GameStateCopy &b);

// For the state tests: the bytes of a part's listed fields, and of its record.
// They are equal while every field is listed.
size_t game_state_listed_bytes(int part);
size_t game_state_part_bytes(int part);
// The same for the quiet records together (PauseState and OptionsState).
size_t quiet_records_listed_bytes();
