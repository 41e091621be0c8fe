// The replay file: what the platform answered the game, pass by pass, and the
// game's state hashes along the way. The layout is told in README.md beside this file.
//
// Used by the platform's recorder and player (platform/replay/recorder.cpp, player.cpp)
// and by tools that look into replays. Nothing here touches the game or SDL.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replay {

constexpr char MAGIC[4] = {'Z', 'R', 'P', 'L'};
// Version 2 added the choice boxes' answers; a version 1 file is read as one that
// holds none. Version 3 is written in pieces that grow at the file's end, so a
// recording is appended to as the game goes and a game killed leaves every piece
// but the one being written; versions 1 and 2 are one compressed body, still read.
constexpr int VERSION = 3;
constexpr int OLDEST_READABLE_VERSION = 1;
// The parts of the game's state hashed at each checkpoint (as the state layer lists them).
constexpr int STATE_PARTS = 10;
// A checkpoint after every this many passes.
constexpr int CHECKPOINT_PASSES = 60;

// Bounds of what is read: an hour of play takes well under a megabyte either way.
constexpr size_t max_file_bytes = size_t(16) << 20;
constexpr size_t max_body_bytes = size_t(64) << 20;
// Deflate's best ratio: no body is larger than this many times its stream.
constexpr size_t deflate_best_ratio = 1032;

// The kinds of answers, numbered as the bits of a pass's mask: the frequent ones
// first, so an ordinary pass's mask is one byte.
enum Kind {
    KEYS = 0,        // get_all_key_states: the keys that changed, (key, byte) pairs
    MOUSE = 1,       // get_mouse_position: x, y
    TIME = 2,        // get_time_ms
    HELD_KEY = 3,    // is_key_down, where it differs from the last key snapshot
    BUTTONS = 4,     // get_mouse_buttons
    SOUND = 5,       // is_sound_playing, where it differs from the sound's last answer
    CLOSED = 6,      // process_messages, where it is not 0
    BOX = 7,         // show_message_box: a hash of caption and text
    LOAD = 8,        // load_image, load_tile_sheet, load_sound, load_music
    FILE_READ = 9,   // open_game_file for reading: name, whether found, size, hash
    FILE_WRITE = 10, // write_game_file: name, answer, size, hash
    CHOICE = 11,     // show_choice_box: a hash of caption and text, the answer
    KIND_COUNT = 12,
};

// One answer the replay must give that it could not guess. `call` numbers the
// calls of its kind within the pass, from 0; calls not listed get the guess.
struct Answer {
    int call = 0;
    int64_t value = 0;         // the answer; MOUSE: x; FILE_*: found/written (1/0)
    int64_t value2 = 0;        // MOUSE: y; FILE_*: size in bytes
    std::vector<int32_t> list; // KEYS: key, byte, key, byte...; LOAD: sheet handles
    std::string name;          // FILE_*: the game path
    uint64_t hash = 0;         // BOX, CHOICE, FILE_*: content hash
};

struct PassAnswers {
    std::array<std::vector<Answer>, KIND_COUNT> kinds;
    void clear() {
        for (auto &k : kinds)
            k.clear();
    }
    bool empty() const {
        for (const auto &k : kinds)
            if (!k.empty()) return false;
        return true;
    }
};

// A starting file of the player's: the save file or the user stage.
struct StartFile {
    std::string name; // game path, e.g. "プログラム\\save.pack"
    bool present = false;
    std::vector<uint8_t> bytes;
};

// The state after pass `pass`: the whole hash, and the low 32 bits of each part's
// (enough to name the part that went astray).
struct Checkpoint {
    int pass = 0;
    uint64_t hash = 0;
    std::array<uint32_t, STATE_PARTS> parts{};
};

// process_messages' answer when the program is told to end from outside (a
// signal, the session ending): the game ends at once, asking nothing.
constexpr int ENDED_FROM_OUTSIDE = 2;

enum Driver { DRIVER_HEADLESS = 0, DRIVER_SDL = 1 };

struct ReplayFile {
    int driver = DRIVER_HEADLESS;
    uint64_t random_state = 0; // the generator when the kit had started
    std::vector<StartFile> start_files;
    // Pass 0 is start-up (before the first process_messages); pass n is the n-th pass.
    int pass_count = 0;
    std::vector<uint8_t> pass_bytes;     // the passes, encoded one after the other
    std::vector<Checkpoint> checkpoints; // every CHECKPOINT_PASSES passes
    Checkpoint end;                      // when the kit ended
    // The recording stopped before the game ended (the game was killed, or the
    // disk or the replay's size ran out): read as a game told to end from outside
    // in the pass after the last one recorded, its state as it stood then.
    bool cut = false;
};

// Appends passes to a ReplayFile, delta-coding them against the ones before.
class PassWriter {
  public:
    explicit PassWriter(ReplayFile &file) : file_(file) {}
    void write(const PassAnswers &pass);

  private:
    ReplayFile &file_;
    int64_t mouse_x_ = 0, mouse_y_ = 0, time_ = 0;
};

// Reads the passes of a ReplayFile back in order.
class PassReader {
  public:
    explicit PassReader(const ReplayFile &file) : file_(file) {}
    // False once every pass has been read, or when the bytes are damaged.
    bool read(PassAnswers &pass);
    bool damaged() const { return damaged_; }

  private:
    const ReplayFile &file_;
    size_t pos_ = 0;
    int passes_read_ = 0;
    bool damaged_ = false;
    int64_t mouse_x_ = 0, mouse_y_ = 0, time_ = 0;
};

// ---- Version 3, piece by piece (replay_chunks.cpp) ----
// The file's first 12 bytes.
std::vector<uint8_t> replay_file_header();
// Appends one piece: its packed and unpacked sizes, then the body compressed.
// False when the body cannot be compressed.
bool append_chunk(std::vector<uint8_t> &out, const std::vector<uint8_t> &body, int level = 9);
// The first piece: the player's files as they were at the start.
std::vector<uint8_t> files_chunk_body(const std::vector<StartFile> &files);
// The second: the driver and the random generator once the kit had started.
std::vector<uint8_t> start_chunk_body(int driver, uint64_t random_state);
// Every later piece: a stretch of passes, the checkpoints taken in it, and where
// it leaves the game: ended (the end checkpoint) or going on (the state after its
// last pass, where a cut recording ends).
struct Stretch {
    int pass_count = 0;
    const std::vector<uint8_t> *pass_bytes = nullptr;
    std::vector<Checkpoint> checkpoints;
    bool ended = false;
    Checkpoint state;
};
// `last` is the checkpoint before this stretch (none at first); it is moved on.
std::vector<uint8_t> stretch_body(const Stretch &stretch, std::optional<Checkpoint> &last);
// Reads a whole version 3 file (decode_replay's part for it).
bool decode_chunks(const std::vector<uint8_t> &bytes, ReplayFile &file, std::string &error);

// The whole file, in version 3's pieces, with its magic and version.
std::vector<uint8_t> encode_replay(const ReplayFile &file);
// False with a reason when the bytes are not a replay this build can read: a body
// larger than the stream could inflate to is refused before it is allocated, and
// every count is checked before it is used.
bool decode_replay(const std::vector<uint8_t> &bytes, ReplayFile &file, std::string &error);

// Written whole beside `path` and renamed over it (platform/safe_write.h); a
// durable write waits for the disk.
bool write_replay_file(const std::string &path, const ReplayFile &file, bool durable = true);
// Reads only a regular file of at most max_file_bytes.
bool read_replay_file(const std::string &path, ReplayFile &file, std::string &error);

// FNV-1a, 64 bits: file contents and message boxes.
uint64_t content_hash(const void *data, size_t size);

} // namespace replay
