// A stage run held still by the player (P or the Pause key). Owned by play/pause.cpp.
//
// At rest (not paused) both fields are 0, and a record at rest adds nothing to the
// state hash: a game that is never paused hashes as it did before there was a pause.
#pragma once

#include <cstdint>

struct PauseState {
    int paused;         // 1 while the run stands still
    uint32_t paused_at; // the clock when it stopped, so the pause can be left out of the run's time
};

extern PauseState pause_state;
