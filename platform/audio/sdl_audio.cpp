// The SDL audio backend: the sound device over SDL2_mixer, opened by a worker that
// sets off once the first frame is shown, so that nothing of sound holds it up,
// and the sound and music tables on it (audio/sound.cpp).
#include <new>

#include "platform/audio/audio.h"
#include "platform/backends.h"

namespace kit {

namespace {

// A load that runs out of memory fails like any other.
struct SdlAudio : AudioBackend {
    void open() override { open_audio(); } // without sound the game still runs
    void close() override { close_audio(); }
    SoundHandle load_sound(const char *path, int voices) override {
        try {
            return load_sound_now(path, voices);
        } catch (const std::bad_alloc &) {
            return -1;
        }
    }
    int play_sound(SoundHandle sound) override { return play_sound_now(sound); }
    int sound_playing(SoundHandle sound) override { return sound_playing_now(sound); }
    MusicHandle load_music(const char *path) override {
        try {
            return load_music_now(path);
        } catch (const std::bad_alloc &) {
            return -1;
        }
    }
    int play_music(MusicHandle music, int play_type) override {
        return play_music_now(music, play_type);
    }
    int stop_music(MusicHandle music) override { return stop_music_now(music); }
    void pass_ends() override { audio_pass_ends(); }
};

SdlAudio audio;

} // namespace

AudioBackend &sdl_audio() {
    return audio;
}

} // namespace kit
