// The audio backends' shared code: the reading and checking of sound and music files
// both backends use (so both give the same handles and refusals), and the SDL
// backend's sound device and tables (audio/sound.cpp). Main thread only; nothing
// outside platform/ includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct MidiSequence;

// The most sounds, voices of one sound, and musics a game may load.
constexpr int max_sounds = 64;
constexpr int max_voices = 8;
constexpr int max_music = 16;

// A sound file read through the asset layer into `bytes` and checked: its length in
// passes (ceil(seconds * 60)), or -1 when it cannot be read, is not a WAV SDL can
// play, or is over the budget. An accepted sound is charged to the assets' memory
// budget (reset_sounds gives it back).
int read_sound(const char *path, std::vector<uint8_t> &bytes);
// A MIDI file read and checked into `sequence`; false when it will not play or its
// events would not fit the memory budget. Accepted events are charged to it.
bool read_music(const char *path, MidiSequence &sequence);

// ---- The SDL backend's device and tables (sdl_audio.cpp calls these) ----
// kit_init: returns at once; a worker loads the sound libraries and opens the
// device once the first picture is on the screen, another builds the synthesiser
// when the first music is due. kit_end: closing waits a little for them.
bool open_audio();
void close_audio();
// Forgets every sound and music (close_audio; the headless driver's switch).
void reset_sounds();
// flip_screen, once the picture is presented: the device worker sets off (the first
// time), and a device that arrived after the game stopped waiting is joined in.
void audio_pass_ends();
// The entry points' answers.
int load_sound_now(const char *path, int voices);
int play_sound_now(int sound);
int sound_playing_now(int sound);
int load_music_now(const char *path);
int play_music_now(int music, int play_type);
int stop_music_now(int music);
// The music playing (play_music, until stop_music), or -1.
int music_playing_now();

// How the device is started: the game's own choices unless the headless driver's
// controls change them for a test of the device.
struct SoundDeviceChoices {
    // How long the first sound or music waits for the device before the game
    // goes on without it.
    int first_sound_wait_ms = 1500;
    // The soundfont the synthesiser loads; "" for the system's.
    std::string soundfont;
    // Called by the device worker before it opens anything (nullptr: nothing).
    void (*before_opening)() = nullptr;
};
extern SoundDeviceChoices sound_device_choices;

// How far the device has come: whether its worker has started, and how many
// times a synthesiser has been sent for.
struct SoundDeviceReport {
    bool worker_started = false;
    int synthesisers_sent_for = 0;
};
SoundDeviceReport sound_device_report();

} // namespace kit
