// The game's sound and music entry points: each asks the chosen audio backend.
#include "platform/backends.h"

using kit::backends;

SoundHandle load_sound(const char *path, int voices, int) {
    return backends().audio->load_sound(path, voices);
}

int play_sound(SoundHandle sound, int, int) {
    return backends().audio->play_sound(sound);
}

int is_sound_playing(SoundHandle sound) {
    return backends().audio->sound_playing(sound);
}

MusicHandle load_music(const char *path) {
    return backends().audio->load_music(path);
}

int play_music(MusicHandle music, int play_type) {
    return backends().audio->play_music(music, play_type);
}

int stop_music(MusicHandle music) {
    return backends().audio->stop_music(music);
}
