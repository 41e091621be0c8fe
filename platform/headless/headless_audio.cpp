// The headless audio backend: no device, no mixer. A sound's length is read from
// its WAV as the SDL backend reads it (audio/audio.h), so both give the same
// handles and refusals, and it is counted off in passes: a play in pass p sounds
// through pass p + length - 1. Each voice counts on its own; a play beyond the last
// voice restarts the oldest. Music is only remembered.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/midi_sequence.h"
#include "platform/headless/driver.h"
#include "platform/life/life.h"

namespace kit {

namespace {

struct Sound {
    std::string path;
    int voices = 1, passes = 0, next_voice = 0;
    int start_pass[max_voices] = {};
    bool started[max_voices] = {};
};

struct Tables {
    Sound sounds[max_sounds];
    int sound_count = 0;
    std::string musics[max_music];
    int music_count = 0;
    int playing = -1;
};
Tables tables;

Sound *sound_of(int h) {
    return h >= 0 && h < tables.sound_count ? &tables.sounds[h] : nullptr;
}
bool music_known(int h) {
    return h >= 0 && h < tables.music_count;
}

struct HeadlessAudio : AudioBackend {
    void open() override {}
    void close() override {}
    SoundHandle load_sound(const char *path, int voices) override {
        std::vector<uint8_t> bytes;
        if (!path || tables.sound_count >= max_sounds) return -1;
        int passes = read_sound(path, bytes);
        if (passes < 0) return -1;
        Sound &s = tables.sounds[tables.sound_count] = Sound{};
        s.path = path;
        s.voices = voices < 1 ? 1 : voices > max_voices ? max_voices : voices;
        s.passes = passes;
        return tables.sound_count++;
    }
    int play_sound(SoundHandle sound) override {
        Sound *s = sound_of(sound);
        if (!s) return -1;
        int v = s->next_voice;
        s->next_voice = (v + 1) % s->voices;
        s->start_pass[v] = current_pass();
        s->started[v] = true;
        return 0;
    }
    int sound_playing(SoundHandle sound) override {
        Sound *s = sound_of(sound);
        if (!s) return -1;
        for (int v = 0; v < s->voices; ++v)
            if (s->started[v] && current_pass() - s->start_pass[v] < s->passes) return 1;
        return 0;
    }
    MusicHandle load_music(const char *path) override {
        MidiSequence sequence;
        if (!path || tables.music_count >= max_music || !read_music(path, sequence)) return -1;
        tables.musics[tables.music_count] = path;
        return tables.music_count++;
    }
    int play_music(MusicHandle music, int) override {
        if (!music_known(music)) return -1;
        tables.playing = music;
        return 0;
    }
    int stop_music(MusicHandle music) override {
        if (!music_known(music)) return -1;
        if (tables.playing == music) tables.playing = -1;
        return 0;
    }
};

HeadlessAudio audio;

} // namespace

AudioBackend &headless_audio() {
    return audio;
}

void reset_headless_audio() {
    tables = Tables{};
}

} // namespace kit

using namespace kit;

std::string headless_sound_path(SoundHandle sound) {
    Sound *s = sound_of(sound);
    return s ? s->path : std::string();
}

int headless_sound_passes(SoundHandle sound) {
    Sound *s = sound_of(sound);
    return s ? s->passes : 0;
}

MusicHandle headless_music_playing() {
    return driver.sound_device ? music_playing_now() : tables.playing;
}
