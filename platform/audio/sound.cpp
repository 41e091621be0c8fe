// Sounds (WAV, a few voices each) and music (MIDI, looping) over SDL2_mixer.
//
// Every sound's length is taken from its WAV in both drivers, so the headless one
// can count it in passes: a play started in pass p sounds through pass
// p + length - 1, the length being ceil(seconds * 60). The SDL driver counts the
// same way when not even a silent sound device could be opened, so that a screen
// waiting for a sound to end is never kept waiting for ever.
// Each voice of a sound is a mixer channel of its own; voices are used in turn, so
// a play beyond the last voice restarts the oldest one.
//
// Nothing of sound holds up the first frame: kit_init starts a worker that opens
// the device and loads the soundfont while the window comes up and the pictures
// load. Loaders only read and check their files (so a bad one still answers -1 at
// once) and keep the bytes; the first operation that must be heard waits for the
// worker, and a sound becomes a mixer chunk when it is first played. So whatever
// the player hears is what they would hear had everything been ready first.
//
// Music is one fluidsynth synthesiser (platform/audio/music_synth.cpp) rendered into the
// mixer's music hook, so it mixes with the sounds. Without a real sound device
// there is no synthesiser at all: nobody would hear it. The effects and the music
// meet at full precision after the mixer's pass, under a limiter, so that a pile
// of effects over the music never clips (platform/audio/mix_limiter.h).
#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "assets/asset_file.h"
#include "platform/audio/audio.h"
#include "platform/audio/midi_sequence.h"
#include "platform/audio/mix_limiter.h"
#include "platform/audio/music_synth.h"
#include "platform/backends.h"
#include "platform/headless/headless_state.h"

namespace kit {

namespace {

constexpr int max_sounds = 64;
constexpr int max_voices = 8;
constexpr int max_music = 16;
constexpr int mixer_frames = 1024;

struct SoundSlot {
    bool used = false;
    std::string path;
    int voices = 0;
    int passes = 0;
    std::vector<uint8_t> wav; // until the first play makes the chunk from it
    Mix_Chunk *chunk = nullptr;
    int first_channel = 0;
    int next_voice = 0;
    int start_pass[max_voices] = {};
    bool started[max_voices] = {};
};

struct MusicSlot {
    bool used = false;
    std::string path;
    MidiSequence sequence; // the audio thread reads it while it plays
};

SoundSlot sounds[max_sounds];
int sound_count = 0;
MusicSlot musics[max_music];
int music_count = 0;
int playing_music = -1;
int channels_in_use = 0;

// The sound device, as the main thread sees it.
struct Audio {
    bool started = false; // open_audio ran: the worker is or was at work
    bool settled = false; // the worker has been joined and its results taken up
    bool open = false;    // a mixer is open (a real device, or the silent one)
    bool hooked = false;  // music renders through the mixer's music hook
};
Audio audio;

// The start-up worker. A program that ends without kit_end (its display gone)
// waits for it on the way out.
struct Worker {
    std::thread thread;
    void wait() {
        if (thread.joinable()) thread.join();
    }
    ~Worker() { wait(); }
};
Worker worker;

// Worker results, read by the main thread only after joining it.
struct Opened {
    bool subsystem = false; // SDL's audio subsystem is initialised
    bool mixer = false;
    bool synth = false;
};
Opened opened;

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

void log_sound(LogKind kind, int handle, const std::string &path) {
    if (!log_enabled()) return;
    LogEntry e;
    e.kind = kind;
    e.handle = handle;
    e.text = path;
    log_entry(std::move(e));
}

const char *const no_sound_line = "ゾルテカ: no sound device; playing without sound";

// ALSA reports a missing card in eight lines of its own; the game says it in one.
void quiet_alsa(const char *, int, const char *, int, const char *, ...) {}

bool open_mixer() {
    // Exactly our rate and format, converted by SDL if the device differs: the music
    // is timed in samples of music_rate.
    return Mix_OpenAudioDevice(music_rate, AUDIO_S16SYS, 2, mixer_frames, nullptr, 0) == 0;
}

// The worker: the device (or the silent driver), then the synthesiser.
void open_device() {
    snd_lib_error_set_handler(quiet_alsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "%s\n", no_sound_line);
        return;
    }
    opened.subsystem = true;
    if (open_mixer()) {
        opened.mixer = true;
        opened.synth = music_synth_open(system_soundfont());
        return;
    }
    std::fprintf(stderr, "%s\n", no_sound_line);
    // The silent driver keeps time as a device would, so a sound lasts as long as
    // its WAV and the screens that wait for one wait as they should. It replaces
    // the driver inside the audio subsystem, which stays initialised for the mixer.
    opened.mixer = SDL_AudioInit("dummy") == 0 && open_mixer();
}

// The audio thread's own: the music of the pass being mixed, rendered apart from
// the stream the effects are added into (platform/audio/mix_limiter.h).
std::vector<int16_t> music_mix;
int music_mix_frames = 0;
MixLimiter limiter = make_mix_limiter(music_rate, 0.08f);

void hook_music(void *, Uint8 *stream, int len) {
    int frames = len / 4;
    if (music_mix.size() < size_t(frames) * 2) music_mix.resize(size_t(frames) * 2);
    music_synth_render(music_mix.data(), frames);
    music_mix_frames = frames;
    std::memset(stream, 0, size_t(len));
}

// Last in the mixer's pass: music and effects together, below full scale.
void mix_output(void *, Uint8 *stream, int len) {
    int frames = len / 4;
    bool music = music_mix_frames == frames;
    limit_mix(limiter, music ? music_mix.data() : nullptr, reinterpret_cast<int16_t *>(stream),
              frames);
    music_mix_frames = 0;
}

// Main thread, before anything that must be heard: waits for the worker once and
// takes up what it opened. Answers whether a mixer is open.
bool audio_ready() {
    if (!audio.started) return false;
    if (!audio.settled) {
        worker.wait();
        audio.settled = true;
        audio.open = opened.mixer;
        if (audio.open) {
            Mix_AllocateChannels(channels_in_use > 0 ? channels_in_use : 8);
            Mix_SetPostMix(mix_output, nullptr);
            if (opened.synth) {
                Mix_HookMusic(hook_music, nullptr);
                audio.hooked = true;
            }
        }
    }
    return audio.open;
}

} // namespace

// Called by kit_init (SDL driver): starts the worker and returns at once.
bool open_audio() {
    if (audio.started) return true;
    opened = Opened{};
    audio = Audio{};
    audio.started = true;
    worker.thread = std::thread(open_device);
    return true;
}

void close_audio() {
    audio_ready(); // the worker must be done before anything is taken down
    reset_sounds();
    if (audio.open) Mix_CloseAudio();
    if (opened.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opened = Opened{};
    music_synth_close();
    audio = Audio{};
}

void reset_sounds() {
    if (audio.open && audio.settled) {
        if (audio.hooked) Mix_HookMusic(nullptr, nullptr); // no render runs after this
        audio.hooked = false;
        Mix_HaltChannel(-1);
    }
    music_synth_play(nullptr);
    for (SoundSlot &s : sounds) {
        if (s.chunk) Mix_FreeChunk(s.chunk);
        s = SoundSlot{};
    }
    for (MusicSlot &m : musics)
        m = MusicSlot{};
    sound_count = 0;
    music_count = 0;
    playing_music = -1;
    channels_in_use = 0;
    if (audio.open && audio.settled && music_synth_is_open()) {
        Mix_HookMusic(hook_music, nullptr);
        audio.hooked = true;
    }
}

int sound_passes(int h) {
    SoundSlot *s = sound_slot(h);
    return s ? s->passes : 0;
}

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
    if (audio.started) { // the SDL driver: heard once the device is open
        s.wav = std::move(bytes);
        s.first_channel = channels_in_use;
        channels_in_use += s.voices;
        if (audio.settled && audio.open) Mix_AllocateChannels(channels_in_use);
    }
    sounds[sound_count] = std::move(s);
    return sound_count++;
}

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

MusicHandle load_music_now(const char *path) {
    if (!path || music_count >= max_music) return -1;
    std::vector<uint8_t> bytes;
    if (!read_asset_bytes(path, bytes)) return -1;
    MusicSlot m;
    if (!read_midi_sequence(bytes.data(), bytes.size(), m.sequence)) return -1;
    m.used = true;
    m.path = path;
    musics[music_count] = std::move(m);
    return music_count++;
}

SoundHandle AudioBackend::load_sound(const char *path, int voices) {
    return load_sound_now(path, voices);
}
int AudioBackend::sound_playing(SoundHandle sound) {
    return sound_playing_now(sound);
}
MusicHandle AudioBackend::load_music(const char *path) {
    return load_music_now(path);
}

} // namespace kit

using namespace kit;

SoundHandle load_sound(const char *path, int voices, int) {
    return backends().audio->load_sound(path, voices);
}

int play_sound(SoundHandle sound, int, int) {
    SoundSlot *s = sound_slot(sound);
    if (!s) return -1;
    int v = s->next_voice;
    s->next_voice = (v + 1) % s->voices;
    s->start_pass[v] = current_pass();
    s->started[v] = true;
    log_sound(LogKind::sound, sound, s->path);
    if (!s->chunk && !s->wav.empty() && audio_ready()) {
        SDL_RWops *rw = SDL_RWFromConstMem(s->wav.data(), int(s->wav.size()));
        s->chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (s->chunk) Mix_VolumeChunk(s->chunk, MIX_MAX_VOLUME / mix_headroom);
        std::vector<uint8_t>().swap(s->wav); // as a chunk, or counted in passes
    }
    if (s->chunk) Mix_PlayChannel(s->first_channel + v, s->chunk, 0);
    return 0;
}

int is_sound_playing(SoundHandle sound) {
    return backends().audio->sound_playing(sound);
}

MusicHandle load_music(const char *path) {
    return backends().audio->load_music(path);
}

int play_music(MusicHandle music, int play_type) {
    MusicSlot *m = music_slot(music);
    if (!m) return -1;
    log_sound(LogKind::music_play, music, m->path);
    if (audio_ready() && audio.hooked) music_synth_play(&m->sequence, play_type == 3);
    playing_music = music;
    return 0;
}

int stop_music(MusicHandle music) {
    MusicSlot *m = music_slot(music);
    if (!m) return -1;
    log_sound(LogKind::music_stop, music, m->path);
    if (playing_music == music) {
        if (audio.hooked) music_synth_play(nullptr);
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
