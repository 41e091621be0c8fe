// The audio part's shared code (audio/sound.cpp): the sound and music tables both
// backends use, and the SDL sound device they sit on. Main thread only; nothing
// outside platform/ includes this header.
#pragma once

namespace kit {

// The SDL device (sdl_audio.cpp calls these from kit_init and kit_end): a worker
// loads the sound libraries and opens the device once the first picture is on the
// screen, another builds the synthesiser when the first music is due; closing waits
// a little for them.
bool open_audio();
void close_audio();
// Forgets every sound and music (headless_enable; close_audio).
void reset_sounds();
// flip_screen, once the picture is presented: the device worker sets off (the first
// time), and a device that arrived after the game stopped waiting is taken up.
void audio_pass_ends();
// Tests: whether the device worker of the device opened has set off.
bool audio_worker_set_off();
// Tests: while held, the worker waits before it opens anything, as a hanging
// sound server would keep it.
void hold_audio_start(bool held);
// Tests on a machine too busy to open even the silent device in a second and a half
// wait longer for it at the first sound (0: back to the game's wait).
void set_first_sound_wait(int milliseconds);
// Tests: the soundfont the synthesiser loads instead of the system's (nullptr:
// the system's again), and how many times a synthesiser has been sent for.
void use_soundfont_for_tests(const char *path);
int synthesisers_sent_for();

// The answers both backends give (load_sound, is_sound_playing, load_music).
int load_sound_now(const char *path, int voices);
int sound_playing_now(int sound);
int load_music_now(const char *path);

} // namespace kit
