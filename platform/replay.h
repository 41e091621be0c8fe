// Replays: recording every answer the kit gives the game, and giving them back.
//
// The executable starts a recording or a playback from its command line before
// kit_init (--record FILE, --replay FILE); tools/replay and the tests do the same
// in headless mode. While recording, the kit answers as usual and writes down each
// answer the game could not have guessed (the file is written by kit_end). While
// playing back, the kit draws and sounds as usual but answers input, clock, sound
// state, file and loader questions from the replay, serves the save file and the
// user stage from the replay's starting copies, and keeps every file the game
// writes in memory. The state hashes recorded every 60 passes are compared as the
// game goes, so a replay that no longer plays the same says where it went astray.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The game's state as the replay checks it: the whole hash and each part's
// (state/game_state.h). game_main hands the kit this source.
struct ReplayStateHashes {
    uint64_t hash = 0;
    uint64_t parts[10] = {};
};
using ReplayStateSource = void (*)(ReplayStateHashes &out);
using ReplayPartName = const char *(*)(int part);
void replay_set_state_source(ReplayStateSource source, ReplayPartName part_name);
// Called at every checkpoint (the state after pass `pass`) and at the end, while
// recording or playing; tools keep copies of the state there.
void replay_set_checkpoint_observer(std::function<void(int pass, bool end)> observer);

// For recording scripted games: called with what the keyboard (keys, else null)
// or the mouse (x and y, else null) answered, before the answer is recorded or
// given to the game; may change it. Null switches it off.
using ReplayInputOverride = void (*)(uint8_t *keys, int *mouse_x, int *mouse_y);
void replay_set_input_override(ReplayInputOverride input_override);

// Starts recording into `path`; the player's starting files are read now, and
// files a replay could not carry are refused now. Call before kit_init, which
// creates the file (a game that does not start leaves `path` as it was). Refuses
// the game's own files, its executable and what lies beside it that is not a
// replay, and anything but a regular file. The passes are appended every few
// seconds (a game killed leaves a replay that ends there as told to end from
// outside) and the end at kit_end.
bool replay_record(const char *path);
// Why the last replay_record refused ("one of the game's own files"...): one line.
const std::string &replay_record_refusal();
// How often a recording is written out while the game runs (2000 ms; tests).
void replay_set_flush_interval(int ms);
// Starts playing back `path`. Call before kit_init. False with a reason when the
// file cannot be read.
bool replay_play(const char *path, std::string &error);
bool replay_recording();
bool replay_playing();
// Ends any recording or playback without writing anything (tests, tools).
void replay_stop();

// What a playback found, complete once kit_end has run.
struct ReplayReport {
    bool ended = false; // the replayed game reached kit_end
    // The recording stopped before its game ended (the game was killed): it plays
    // to its last written pass and ends there as a game told to end from outside.
    bool cut = false;
    int recorded_passes = 0, played_passes = 0;
    uint64_t recorded_end_hash = 0, played_end_hash = 0;
    // The first checkpoint whose hash differs (-1: none) and the parts that differ there.
    int first_bad_pass = -1;
    std::vector<std::string> bad_parts;
    // Answers the replay could not give as recorded, first ones first: a file that
    // differs, a box with another text, a game that ran on past the recording.
    std::vector<std::string> notes;
    // Pictures or sounds that loaded differently from the recording (drawing only;
    // the game is given the recorded handles).
    int asset_differences = 0;
    // The player's files as the replayed game left them, and whether it wrote them.
    struct File {
        std::string name;
        bool present = false;
        bool written = false;
        std::vector<uint8_t> bytes;
    };
    std::vector<File> files;
    bool same() const {
        return ended && first_bad_pass < 0 && notes.empty() &&
               recorded_end_hash == played_end_hash && recorded_passes == played_passes;
    }
};
const ReplayReport &replay_report();
