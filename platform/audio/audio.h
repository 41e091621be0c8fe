// The audio part's shared code (audio/sound.cpp): the sound and music tables both
// backends use, and the SDL sound device they sit on. Main thread only; nothing
// outside platform/ includes this header.
#pragma once

namespace kit {

// The SDL device (sdl_audio.cpp calls these from kit_init and kit_end): a worker
// opens the device and the synthesiser while the game starts; closing waits for it.
bool open_audio();
void close_audio();
// Forgets every sound and music (headless_enable; close_audio).
void reset_sounds();

// The answers both backends give (load_sound, is_sound_playing, load_music).
int load_sound_now(const char *path, int voices);
int sound_playing_now(int sound);
int load_music_now(const char *path);

} // namespace kit
