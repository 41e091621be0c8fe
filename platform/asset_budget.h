// What one asset may cost at most. The game's own content stays far inside every
// budget; a file over one (well formed, but minutes of loading or gigabytes of
// memory) loads as -1, as a damaged file does, and the game's start-up says so in
// its one line per asset it goes on without.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// A sound: at most 30 seconds of audio, and a file no larger than 30 seconds of
// 48 kHz 32-bit stereo (the game's own are a few seconds of 16-bit).
constexpr int longest_sound_seconds = 30;
constexpr size_t largest_sound_file = size_t(12) << 20;

// A music: the file, the channel events it holds, and how many of them may come
// within one short stretch (what one audio buffer can be asked to send to the
// synthesiser). The sequencer keeps one small record per event, so its memory
// follows what it plays.
constexpr size_t largest_music_file = size_t(2) << 20;
constexpr size_t most_music_events = 200000;
constexpr uint64_t busiest_stretch_samples = 4096; // about 0.09 s
constexpr size_t most_events_in_stretch = 1024;
// Voices the synthesiser sounds at once (a note takes one or two); a new note
// beyond them takes the oldest one's voice.
constexpr int most_voices_at_once = 128;

// A picture file (the game's largest is under a megabyte).
constexpr size_t largest_picture_file = size_t(32) << 20;

// All assets together: what the loaded pictures, sounds and musics may hold in
// memory at once, so the whole game stays within a couple of hundred megabytes
// whatever files pass the budgets above. The game's own take about 4 MB. Counted
// is what each really holds at most:
//   a picture  its pixels at 4 bytes (a companion's too) and its file's bytes (a
//              screen-sized one keeps them to make its pixels again);
//   a sound    its file's bytes (kept until it is first played) and its samples as
//              the mixer holds them (mixer_bytes_per_second);
//   a music    its events as the sequencer keeps them.
constexpr uint64_t asset_memory_budget = uint64_t(112) << 20;
// The mixer's samples: 44100 frames a second, 16-bit stereo.
constexpr uint64_t mixer_bytes_per_second = 44100 * 2 * 2;

// Notes why an asset was refused (the path and the budget it is over) and answers false.
bool over_budget(const char *path, const char *what);
// The last refusal noted, "" before any.
const std::string &last_budget_refusal();

// Why the last load of `path` was refused over one of the budgets, the budget
// named; "" when it was not. For the start-up's line about an asset it goes
// without (shell/asset_table.cpp).
const char *budget_refusal(const char *path);

// Reads a whole asset of at most `max_bytes`; a larger one is refused
// before it is read. False as read_asset_bytes, or when over.
bool read_asset_within(const char *path, size_t max_bytes, std::vector<uint8_t> &bytes);

// The kinds of asset the memory budget counts, each reset on its own.
enum class AssetKind { picture, sound, music, count };

// Whether `bytes` more still fit the memory budget; false, with the refusal noted
// naming the budget, when not. Charge them once the asset is taken.
bool memory_within_budget(const char *path, uint64_t bytes);
void charge_memory_budget(AssetKind kind, uint64_t bytes);
// Forgets what one kind holds (called when that kind's table is emptied).
void reset_memory_budget(AssetKind kind);
// What all kinds together hold now.
uint64_t memory_budget_used();

// Whether a WAV is within the sound budget: at most longest_sound_seconds by its
// chunks (platform/audio/wav_chunks.h), and its file and mixed samples within the
// memory budget. sound_memory_cost is what the loader charges for it.
struct WavChunks;
uint64_t sound_memory_cost(const WavChunks &chunks, size_t file_bytes);
bool sound_within_budget(const char *path, const WavChunks &chunks, size_t file_bytes);

// Whether a picture of w by h pixels (and a companion of as many) read from
// `file_bytes` bytes of files still fits the memory budget; charge it once the
// picture is taken. Called by the picture loader (platform/video/pictures.cpp).
bool picture_within_budget(const char *path, int w, int h, bool companion, size_t file_bytes);
void charge_picture_budget(int w, int h, bool companion, size_t file_bytes);
void reset_picture_budget();

} // namespace kit
