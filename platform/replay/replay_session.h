// What a recording and a playback share (recorder.cpp, player.cpp): the player's
// files a replay carries, the game's state at a checkpoint, and the guesses of
// what the kit answers next.
//
// Both directions keep the same guesses (the last key snapshot, the last mouse
// position, the last clock reading...). A recording writes down only the answers
// that differ from the guess; a playback gives the guess wherever the pass lists
// nothing, so both sides must update their guesses in exactly the same way.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/replay.h"
#include "platform/replay/replay_format.h"

namespace kit {

struct Backends;

// The player's own files: a replay carries their starting contents and a playback
// never touches them on disk.
extern const char *const replay_user_files[2];
bool is_replay_user_file(const char *game_path);
bool same_game_path(const char *a, const char *b);

// The game's state after pass `pass`, from the source game_main handed over.
replay::Checkpoint replay_state_now(int pass);
std::string replay_part_label(int part);
void replay_observe_checkpoint(int pass, bool end);
inline bool replay_checkpoint_due(int pass) {
    return pass != 0 && pass % replay::CHECKPOINT_PASSES == 0;
}

// 64-bit FNV-1a of caption, "\n", text.
uint64_t replay_box_hash(const char *caption, const char *text);

struct ReplayGuesses {
    uint8_t keys[256] = {};
    int64_t mouse_x = 0, mouse_y = 0, time = 0;
    int buttons = 0;
    std::map<int, int> sounds; // each sound's last answer
    int held_key(int scan_code) const {
        return scan_code >= 0 && scan_code < 256 && keys[scan_code] ? 1 : 0;
    }
    int sound(int handle) const {
        auto it = sounds.find(handle);
        return it == sounds.end() ? 0 : it->second;
    }
};

// Each kind's calls within the pass, numbered from 0.
struct ReplayCalls {
    std::array<int, replay::KIND_COUNT> calls{};
    int next(replay::Kind kind) { return calls[kind]++; }
    void reset() { calls.fill(0); }
};

// The recorder's and the player's wrapping of a set (recorder.cpp, player.cpp).
bool recorder_on();
bool player_on();
Backends recording_around(const Backends &inner);
Backends playback_around(const Backends &inner);
void recorder_stop();
void player_stop();

} // namespace kit
