// Sounds (WAV, a few voices each) and music (MIDI, looping) over SDL2_mixer.
//
// Every sound's length is taken from its WAV in both drivers, so the headless one
// can count it in passes: a play started in pass p sounds through pass
// p + length - 1, the length being ceil(seconds * 60). The SDL driver counts the
// same way when not even a silent sound device could be opened, so that a screen
// waiting for a sound to end is never kept waiting for ever.
// Each voice of a sound is a mixer channel of its own; voices are used in turn, so
// a play beyond the last voice restarts the oldest one.
// Getting a MIDI ready means loading a whole soundfont into a synthesiser (about a
// third of a second each), so musics are prepared one after another in the
// background while start-up goes on; play_music waits for its own if it must.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <sys/stat.h>

#include "assets/asset_file.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace kit {

namespace {

constexpr int max_sounds = 64;
constexpr int max_voices = 8;
constexpr int max_music = 16;

struct SoundSlot {
    bool used = false;
    std::string path;
    int voices = 0;
    int passes = 0;
    Mix_Chunk *chunk = nullptr;
    int first_channel = 0;
    int next_voice = 0;
    int start_pass[max_voices] = {};
    bool started[max_voices] = {};
};

struct MusicSlot {
    bool used = false;
    std::string path;
    std::vector<uint8_t> bytes; // the mixer reads the music from here while it plays
    Mix_Music *music = nullptr;
    std::shared_future<Mix_Music *> loading; // until collected by ready_music
};

SoundSlot sounds[max_sounds];
int sound_count = 0;
MusicSlot musics[max_music];
int music_count = 0;
int playing_music = -1;
int channels_in_use = 0;
bool audio_open = false;

std::shared_future<Mix_Music *> last_music_load;

// The slot's music once its background load has finished.
Mix_Music *ready_music(MusicSlot &m) {
    if (m.loading.valid()) {
        m.music = m.loading.get();
        m.loading = {};
    }
    return m.music;
}

SoundSlot *sound_slot(int h) {
    return h >= 0 && h < sound_count && sounds[h].used ? &sounds[h] : nullptr;
}
MusicSlot *music_slot(int h) {
    return h >= 0 && h < music_count && musics[h].used ? &musics[h] : nullptr;
}

// Length in passes of a WAV, or -1 when it is not one SDL can read.
int wav_passes(const std::vector<uint8_t> &bytes) {
    SDL_AudioSpec spec;
    Uint8 *buf = nullptr;
    Uint32 len = 0;
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return -1;
    SDL_FreeWAV(buf);
    int frame_bytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (frame_bytes <= 0 || spec.freq <= 0) return -1;
    uint64_t frames = len / uint32_t(frame_bytes);
    return int((frames * 60 + uint64_t(spec.freq) - 1) / uint64_t(spec.freq));
}

bool file_exists(const char *path) {
    struct stat st;
    return stat(path, &st) == 0;
}

void log_sound(LogKind kind, int handle, const std::string &path) {
    if (!log_enabled()) return;
    LogEntry e;
    e.kind = kind;
    e.handle = handle;
    e.text = path;
    log_entry(std::move(e));
}

} // namespace

// Opens the sound device; when there is none, SDL's silent driver keeps every
// sound lasting as long as its WAV.
bool open_audio() {
    if (audio_open) return true;
    bool ok =
        SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    if (!ok) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
             Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    }
    if (!ok) return false;
    Mix_Init(MIX_INIT_MID);
    // MIDI goes through fluidsynth with a General MIDI soundfont: the small TimGM6mb
    // loads five times faster than the large FluidR3, else whatever the system chose.
    const char *candidates[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                "/usr/share/sounds/sf2/default-GM.sf2"};
    for (const char *c : candidates)
        if (file_exists(c)) {
            Mix_SetSoundFonts(c);
            break;
        }
    Mix_AllocateChannels(channels_in_use > 0 ? channels_in_use : 8);
    audio_open = true;
    return true;
}

void close_audio() {
    reset_sounds();
    if (!audio_open) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_open = false;
}

void reset_sounds() {
    if (audio_open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (SoundSlot &s : sounds) {
        if (s.chunk) Mix_FreeChunk(s.chunk);
        s = SoundSlot{};
    }
    for (MusicSlot &m : musics) {
        if (ready_music(m)) Mix_FreeMusic(m.music);
        m = MusicSlot{};
    }
    last_music_load = {};
    sound_count = 0;
    music_count = 0;
    playing_music = -1;
    channels_in_use = 0;
}

int sound_passes(int h) {
    SoundSlot *s = sound_slot(h);
    return s ? s->passes : 0;
}

} // namespace kit

using namespace kit;

namespace {

SoundHandle load_sound_now(const char *path, int voices) {
    if (!path || sound_count >= max_sounds) return -1;
    std::vector<uint8_t> bytes;
    if (!read_asset_bytes(path, bytes) || bytes.empty()) return -1;
    int passes = wav_passes(bytes);
    if (passes < 0) return -1;
    SoundSlot s;
    s.used = true;
    s.path = path;
    s.voices = voices < 1 ? 1 : voices > max_voices ? max_voices : voices;
    s.passes = passes;
    if (!headless() && audio_open) {
        SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        s.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!s.chunk) return -1;
        s.first_channel = channels_in_use;
        channels_in_use += s.voices;
        Mix_AllocateChannels(channels_in_use);
    }
    sounds[sound_count] = std::move(s);
    return sound_count++;
}

} // namespace

SoundHandle load_sound(const char *path, int voices, int) {
    return replay_load(load_sound_now(path, voices), nullptr, 0);
}

int play_sound(SoundHandle sound, int, int) {
    SoundSlot *s = sound_slot(sound);
    if (!s) return -1;
    int v = s->next_voice;
    s->next_voice = (v + 1) % s->voices;
    s->start_pass[v] = current_pass();
    s->started[v] = true;
    log_sound(LogKind::sound, sound, s->path);
    if (s->chunk) Mix_PlayChannel(s->first_channel + v, s->chunk, 0);
    return 0;
}

namespace {

int sound_playing_now(SoundHandle sound) {
    SoundSlot *s = sound_slot(sound);
    if (!s) return -1;
    if (s->chunk) {
        for (int v = 0; v < s->voices; ++v) {
            int c = s->first_channel + v;
            if (Mix_Playing(c) && Mix_GetChunk(c) == s->chunk) return 1;
        }
        return 0;
    }
    for (int v = 0; v < s->voices; ++v)
        if (s->started[v] && current_pass() - s->start_pass[v] < s->passes) return 1;
    return 0;
}

} // namespace

int is_sound_playing(SoundHandle sound) {
    return replay_sound_playing(sound, sound_playing_now(sound));
}

namespace {

MusicHandle load_music_now(const char *path) {
    if (!path || music_count >= max_music) return -1;
    MusicSlot m;
    if (!read_asset_bytes(path, m.bytes)) return -1;
    // A standard MIDI file starts with its header chunk.
    if (m.bytes.size() < 14 || std::memcmp(m.bytes.data(), "MThd", 4) != 0) return -1;
    m.used = true;
    m.path = path;
    musics[music_count] = std::move(m);
    if (!headless() && audio_open) {
        const std::vector<uint8_t> &bytes = musics[music_count].bytes;
        std::shared_future<Mix_Music *> before = last_music_load;
        last_music_load = std::async(std::launch::async, [&bytes, before]() -> Mix_Music * {
                              if (before.valid()) before.wait();
                              SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
                              return rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
                          }).share();
        musics[music_count].loading = last_music_load;
    }
    return music_count++;
}

} // namespace

MusicHandle load_music(const char *path) {
    return replay_load(load_music_now(path), nullptr, 0);
}

int play_music(MusicHandle music, int play_type) {
    MusicSlot *m = music_slot(music);
    if (!m) return -1;
    log_sound(LogKind::music_play, music, m->path);
    if (ready_music(*m)) {
        Mix_HaltMusic();
        Mix_PlayMusic(m->music, play_type == 3 ? -1 : 1);
    }
    playing_music = music;
    return 0;
}

int stop_music(MusicHandle music) {
    MusicSlot *m = music_slot(music);
    if (!m) return -1;
    log_sound(LogKind::music_stop, music, m->path);
    if (playing_music == music) {
        if (ready_music(*m)) Mix_HaltMusic();
        playing_music = -1;
    }
    return 0;
}

std::string headless_sound_path(SoundHandle sound) {
    SoundSlot *s = sound_slot(sound);
    return s ? s->path : std::string();
}

int headless_sound_passes(SoundHandle sound) {
    return sound_passes(sound);
}

MusicHandle headless_music_playing() {
    return playing_music;
}
