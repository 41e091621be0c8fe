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
// All decoded pictures together (pixels at 4 bytes, a companion's too).
constexpr uint64_t picture_budget_bytes = uint64_t(160) << 20;

// Notes why an asset was refused (the path and the budget it is over) and answers false.
bool over_budget(const char *path, const char *what);
// The last refusal noted, "" before any.
const std::string &last_budget_refusal();

// Reads a whole asset of at most `max_bytes`; a larger one is refused
// before it is read. False as read_asset_bytes, or when over.
bool read_asset_within(const char *path, size_t max_bytes, std::vector<uint8_t> &bytes);

// The audio a WAV holds, in seconds, from its header (format and data chunks);
// -1 when the header cannot tell (the WAV reader then judges the file).
double wav_seconds(const std::vector<uint8_t> &wav);
// Whether a WAV is within the sound budget .
bool sound_within_budget(const char *path, const std::vector<uint8_t> &wav);

// Whether a picture of w by h pixels (and a companion of as many) still fits the
// pictures' budget ; charge it once the picture is taken.
bool picture_within_budget(const char *path, int w, int h, bool companion);
void charge_picture_budget(int w, int h, bool companion);
void reset_picture_budget();
uint64_t picture_budget_used();

} // namespace kit
