// Sounds (WAV, a few voices each) and music (MIDI, looping) over SDL2_mixer.
//
// Every sound's length is taken from its WAV (read_sound, which the headless driver
// uses too, counting sounds in passes): a play started in pass p sounds through pass
// p + length - 1, the length being ceil(seconds * 60). This driver counts the
// same way when not even a silent sound device could be opened, so that a screen
// waiting for a sound to end is never kept waiting for ever.
// Each voice of a sound is a mixer channel of its own; voices are used in turn, so
// a play beyond the last voice restarts the oldest one.
//
// Nothing of sound holds up the first frame, nor competes with it for the processor:
// kit_init only notes that the game wants a device, and a worker sets off once the
// first picture is on the screen (or at once, should a sound or a music be asked for
// before that). The worker loads the sound libraries (platform/audio/sound_libraries.h:
// the game does not link them, so the dynamic loader does not map them at exec), then
// opens the device. Without them the game plays silent, the sounds counted in passes.
// Loaders only read and check their files (so a bad one still answers -1 at once) and
// keep the bytes; the first operation that must be heard waits for the worker, and a
// sound becomes a mixer chunk when it is first played. So whatever the player hears is
// what they would hear had everything been ready first. That wait is short: a device
// that hangs (a stuck sound server) leaves the game silent, with one line on stderr,
// and is put to use at the end of the pass it arrives in, the music asked for meanwhile
// included.
//
// The synthesiser (a soundfont in memory) is built only when the first music is
// due, at the end of the pass that asked for it, so a start-up costs neither its
// time nor its memory before the first picture, and a game that never plays music
// never loads it. That music starts once the synthesiser is whole, from its
// beginning, a fraction of a second late.
//
// Threads: each worker (device, synthesiser) only opens things and writes its own
// record; the main thread takes that record up once the worker is done, installs
// the finished synthesiser and only then hooks it into the mixer. The hook comes
// out before the device closes, so no render can run through a synthesiser being
// built or deleted.
//
// Music is one fluidsynth synthesiser (platform/audio/music_synth.cpp) rendered into the
// mixer's music hook, so it mixes with the sounds. Without a real sound device
// there is no synthesiser at all: nobody would hear it. The effects and the music
// meet at full precision after the mixer's pass, under a limiter, so that a pile
// of effects over the music never clips (platform/audio/mix_limiter.h).
#include <SDL.h>
#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "assets/asset_file.h"
#include "platform/asset_budget.h"
#include "platform/audio/audio.h"
#include "platform/audio/midi_sequence.h"
#include "platform/audio/mix_limiter.h"
#include "platform/audio/music_synth.h"
#include "platform/audio/sound_libraries.h"
#include "platform/audio/volume.h"
#include "platform/audio/wav_chunks.h"
#include "platform/backends.h"
#include "platform/life/life.h"
#include "platform/life/sdl_subsystems.h"
#include "platform/life/session_bus.h"

namespace kit {

namespace {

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

SoundSlot *sound_slot(int h) {
    return h >= 0 && h < sound_count && sounds[h].used ? &sounds[h] : nullptr;
}
MusicSlot *music_slot(int h) {
    return h >= 0 && h < music_count && musics[h].used ? &musics[h] : nullptr;
}

// Length in passes of a WAV whose chunks all lie within it (read_wav_chunks), or -1
// when it is not one SDL can read.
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

// The sound device, as the main thread sees it.
struct Audio {
    bool started = false;        // open_audio ran: the game wants a device
    bool worker_started = false; // the worker is or was at work
    bool device_in_use = false;  // the worker is done and what it opened is in use
    bool gave_up = false;        // the first wait ran out: silent until the worker is done
    bool open = false;           // a mixer is open (a real device, or the silent one)
    bool subsystem = false;      // SDL's audio subsystem is ours to stop
    bool events = false;         // SDL's event subsystem, started here for the worker
    bool real = false;           // a device someone may hear: music is worth synthesising
    bool synth_sent = false;     // the synthesiser was sent for: once a device, come what may
    bool hooked = false;         // music renders through the mixer's music hook
    bool music_loops = true;     // how the playing music was asked for
};
Audio audio;

// How long the game waits at kit_end for a worker (device or synthesiser) that is
// still busy; then it goes on without.
constexpr auto closing_wait = std::chrono::milliseconds(1500);

// A worker's record, shared with it: a worker the game stopped waiting for writes
// only into its own.
struct WorkerRecord {
    std::mutex lock;
    std::condition_variable done_changed;
    bool done = false;
    bool abandoned = false; // the game went on without it
    // Whether the worker is done, waiting for it at most `limit`.
    bool done_within(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> held(lock);
        return done_changed.wait_for(held, limit, [this] { return done; });
    }
    // The worker, under `lock`, once its results are written.
    void finish() {
        done = true;
        done_changed.notify_all();
    }
};

// The device worker's record; abandoned, it keeps what it opened.
struct Startup : WorkerRecord {
    bool subsystem = false; // SDL's audio subsystem is initialised
    bool mixer = false;
    bool real = false; // the mixer is on a device, not the silent stand-in
};
std::shared_ptr<Startup> startup;
// A process that ends without kit_end (Xlib ends it when the display goes away)
// leaves a worker to itself: a running thread destroyed would abort the process,
// and a device worker may be stuck in a hanging sound server.
struct LeftAtExit {
    std::thread thread;
    ~LeftAtExit() {
        if (thread.joinable()) thread.detach();
    }
};
LeftAtExit worker_thread;
std::thread &worker = worker_thread.thread;

// The synthesiser worker's record; abandoned, it deletes what it builds.
struct SynthStartup : WorkerRecord {
    BuiltSynth *synth = nullptr;
};
std::shared_ptr<SynthStartup> synth_startup;
LeftAtExit synth_worker_thread;
std::thread &synth_worker = synth_worker_thread.thread;

const char *const no_sound_line = "ゾルテカ: no sound device; playing without sound";
const char *const slow_sound_line =
    "ゾルテカ: the sound device is slow to start; playing without sound until it is ready";

// ALSA reports a missing card in eight lines of its own; the game says it in one.
void quiet_alsa(const char *, int, const char *, int, const char *, ...) {}

bool open_mixer() {
    // Exactly our rate and format, converted by SDL if the device differs: the music
    // is timed in samples of music_rate.
    return sound_libraries().Mix_OpenAudioDevice(music_rate, AUDIO_S16SYS, 2, mixer_frames, nullptr,
                                                 0) == 0;
}

// The device (or the silent driver) under the subsystem lock; answers whether a
// real device opened.
bool open_device(Startup &s) {
    std::lock_guard<std::mutex> subsystems(sdl_subsystem_lock());
    sound_libraries().snd_lib_error_set_handler(quiet_alsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "%s\n", no_sound_line);
        return false;
    }
    s.subsystem = true;
    if (open_mixer()) {
        s.mixer = true;
        return true;
    }
    std::fprintf(stderr, "%s\n", no_sound_line);
    // The silent driver keeps time as a device would, so a sound lasts as long as
    // its WAV and the screens that wait for one wait as they should. It replaces
    // the driver inside the audio subsystem, which stays initialised for the mixer.
    s.mixer = SDL_AudioInit("dummy") == 0 && open_mixer();
    return false;
}

// Main thread, before the worker sets off: SDL's event subsystem, which the audio
// subsystem brings up with it. Started by the worker, it would add its hints to
// SDL's list of hints while this thread reads that list (every WAV loaded looks up
// hints); the window has usually started it already, and then this only counts.
// Only tried: a device worker left hanging at an earlier close may hold the lock
// for ever, and the game must not wait on it (the new worker does, on its own).
void start_shared_sdl_state() {
    std::unique_lock<std::mutex> subsystems(sdl_subsystem_lock(), std::try_to_lock);
    audio.events = subsystems.owns_lock() && SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

// The device worker: the sound libraries, then the device. Without the libraries
// nothing is opened, not even the silent driver (it needs the mixer).
void start_audio(std::shared_ptr<Startup> s, void (*before_opening)()) {
    if (before_opening) before_opening();
    Startup opened;
    bool real = load_sound_libraries() && open_device(opened);
    // SDL keeps this thread's last error message until the thread lets it go, which
    // it does by itself only on threads it made.
    SDL_TLSCleanup();
    std::lock_guard<std::mutex> lock(s->lock);
    if (!s->abandoned) { // abandoned: the device stays as it is, the process is ending
        s->subsystem = opened.subsystem;
        s->mixer = opened.mixer;
        s->real = real;
    }
    s->finish();
}

int synths_sent_for = 0;

// The synthesiser worker: the soundfont loaded where no render can reach it.
void build_synth(std::shared_ptr<SynthStartup> s, std::string soundfont) {
    BuiltSynth *synth = music_synth_build(soundfont.empty() ? nullptr : soundfont.c_str());
    std::lock_guard<std::mutex> lock(s->lock);
    if (s->abandoned)
        music_synth_discard(synth); // nobody will install it
    else
        s->synth = synth;
    s->finish();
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
    scale_music(music_mix.data(), frames * 2);
    music_mix_frames = frames;
    std::memset(stream, 0, size_t(len));
}

// Last in the mixer's pass: music and effects together, below full scale.
void mix_output(void *, Uint8 *stream, int len) {
    int frames = len / 4;
    bool music = music_mix_frames == frames;
    scale_effects(reinterpret_cast<int16_t *>(stream), frames * 2);
    limit_mix(limiter, music ? music_mix.data() : nullptr, reinterpret_cast<int16_t *>(stream),
              frames);
    music_mix_frames = 0;
}

// The hook comes out first: once Mix_HookMusic returns no render is running, and
// none starts until it is installed again.
void unhook_music() {
    if (audio.hooked) sound_libraries().Mix_HookMusic(nullptr, nullptr);
    audio.hooked = false;
}

void hook_music_if_whole() {
    if (audio.open && !audio.hooked && music_synth_is_open()) {
        sound_libraries().Mix_HookMusic(hook_music, &audio);
        audio.hooked = true;
    }
}

// Main thread: what a finished worker opened becomes the game's.
void use_opened_device() {
    worker.join();
    audio.device_in_use = true;
    audio.open = startup->mixer;
    audio.subsystem = startup->subsystem;
    audio.real = startup->real;
    startup.reset();
    if (!audio.open) return;
    sound_libraries().Mix_AllocateChannels(channels_in_use > 0 ? channels_in_use : 8);
    sound_libraries().Mix_SetPostMix(mix_output, nullptr);
    hook_music_if_whole();
    if (audio.hooked && playing_music >= 0)
        music_synth_play(&musics[playing_music].sequence, audio.music_loops);
}

// Main thread, at the end of a pass: the synthesiser is sent for when a music is
// due and none is there yet, on a device someone may hear. Once: without a
// soundfont that loads, the music stays silent rather than being tried every pass.
void send_for_synth_if_due() {
    if (playing_music < 0 || !audio.open || !audio.real || audio.synth_sent ||
        music_synth_is_open())
        return;
    audio.synth_sent = true;
    ++synths_sent_for;
    const char *system = system_soundfont();
    std::string soundfont = !sound_device_choices.soundfont.empty() ? sound_device_choices.soundfont
                            : system                                ? system
                                                                    : "";
    synth_startup = std::make_shared<SynthStartup>();
    synth_worker = std::thread(build_synth, synth_startup, std::move(soundfont));
}

// Main thread: a whole synthesiser is installed, hooked in, and plays the music
// asked for meanwhile from its beginning.
void use_built_synth() {
    synth_worker.join();
    music_synth_install(synth_startup->synth); // before the hook: no render runs yet
    synth_startup.reset();
    // Loading the soundfont leaves megabytes of its reading free in the worker's
    // memory arena; they go back to the system instead of staying resident.
    malloc_trim(0);
    hook_music_if_whole();
    if (audio.hooked && playing_music >= 0)
        music_synth_play(&musics[playing_music].sequence, audio.music_loops);
}

// Main thread, on the way to closing the device: a finished synthesiser that was
// never installed is deleted; one still loading is left to delete itself.
void end_synth_worker() {
    if (!synth_startup) return;
    if (synth_startup->done_within(closing_wait)) {
        synth_worker.join();
        music_synth_discard(synth_startup->synth);
        synth_startup.reset();
        return;
    }
    std::lock_guard<std::mutex> lock(synth_startup->lock);
    synth_startup->abandoned = true;
    synth_worker.detach();
    synth_startup.reset();
}

// Main thread: the device worker sets off, once a device. After the first picture,
// or before it for a sound or a music that must be heard.
void start_device_worker() {
    if (!audio.started || audio.worker_started) return;
    audio.worker_started = true;
    start_shared_sdl_state();
    worker = std::thread(start_audio, startup, sound_device_choices.before_opening);
}

// Main thread, before anything that must be heard: waits for the worker a short
// while the first time, and not at all once it has gone on without it. Answers
// whether a mixer is open.
bool audio_ready() {
    if (!audio.started) return false;
    start_device_worker();
    if (!audio.device_in_use) {
        auto wait =
            std::chrono::milliseconds(audio.gave_up ? 0 : sound_device_choices.first_sound_wait_ms);
        if (startup->done_within(wait)) {
            use_opened_device();
        } else if (!audio.gave_up) {
            audio.gave_up = true;
            std::fprintf(stderr, "%s\n", slow_sound_line);
        }
    }
    return audio.open;
}

} // namespace

SoundDeviceChoices sound_device_choices;

// Called by kit_init (SDL driver): returns at once; the worker sets off at the end of
// the first pass, once its picture is on the screen.
bool open_audio() {
    if (audio.started) return true;
    // Here, on the main thread, while no worker of ours runs: the device worker may
    // be the first to start SDL (headless runs have no window), and it must not have
    // a bus launched for it.
    go_without_a_bus_where_there_is_none();
    audio = Audio{};
    audio.started = true;
    startup = std::make_shared<Startup>();
    return true;
}

void close_audio() {
    bool left_hanging = false;
    if (audio.started && !audio.worker_started) {
        startup.reset(); // nothing was opened
    } else if (audio.started && !audio.device_in_use) {
        if (startup->done_within(closing_wait)) {
            use_opened_device();
        } else {
            // A device still hanging: the game ends without it, and the worker keeps
            // whatever it opens (the process is on its way out).
            std::lock_guard<std::mutex> lock(startup->lock);
            startup->abandoned = true;
            left_hanging = true;
            worker.detach();
            startup.reset();
        }
    }
    unhook_music(); // before the device closes: the mixer keeps a hook across devices
    end_synth_worker();
    if (audio.open) {
        sound_libraries().Mix_SetPostMix(nullptr, nullptr);
        sound_libraries().Mix_HaltChannel(-1);
    }
    reset_sounds();
    if (audio.open) sound_libraries().Mix_CloseAudio();
    // A worker left hanging may still be starting SDL's audio: the events stay.
    bool stop_events = audio.events && !left_hanging;
    if (audio.subsystem || stop_events) {
        std::lock_guard<std::mutex> subsystems(sdl_subsystem_lock());
        if (audio.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (stop_events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    music_synth_close();
    audio = Audio{};
}

SoundDeviceReport sound_device_report() {
    return SoundDeviceReport{audio.worker_started, synths_sent_for};
}

void audio_pass_ends() {
    start_device_worker(); // the pass's picture is on the screen
    if (audio.started && !audio.device_in_use && audio.gave_up) audio_ready();
    if (!audio.device_in_use) return;
    if (synth_startup && synth_startup->done_within(std::chrono::milliseconds(0)))
        use_built_synth();
    send_for_synth_if_due();
}

void reset_sounds() {
    // Sounds and music are forgotten with no render running; the hook goes back
    // only while the device stays open (not on the way to closing it).
    bool was_hooked = audio.hooked;
    if (audio.open && audio.device_in_use) {
        unhook_music();
        sound_libraries().Mix_HaltChannel(-1);
    }
    music_synth_play(nullptr);
    for (SoundSlot &s : sounds) {
        if (s.chunk) sound_libraries().Mix_FreeChunk(s.chunk);
        s = SoundSlot{};
    }
    for (MusicSlot &m : musics)
        m = MusicSlot{};
    sound_count = 0;
    music_count = 0;
    reset_memory_budget(AssetKind::sound);
    reset_memory_budget(AssetKind::music);
    playing_music = -1;
    channels_in_use = 0;
    if (was_hooked) hook_music_if_whole();
}

int read_sound(const char *path, std::vector<uint8_t> &bytes) {
    if (!path) return -1;
    if (!read_asset_within(path, largest_sound_file, bytes) || bytes.empty()) return -1;
    WavChunks chunks;
    if (!read_wav_chunks(bytes.data(), bytes.size(), chunks)) return -1;
    if (!sound_within_budget(path, chunks, bytes.size())) return -1;
    int passes = wav_passes(bytes);
    if (passes < 0) return -1;
    if (passes > longest_sound_seconds * 60)
        return over_budget(path, "longer than the longest sound"), -1;
    charge_memory_budget(AssetKind::sound, sound_memory_cost(chunks, bytes.size()));
    return passes;
}

bool read_music(const char *path, MidiSequence &sequence) {
    if (!path) return false;
    std::vector<uint8_t> bytes;
    if (!read_asset_within(path, largest_music_file, bytes)) return false;
    bool over = false;
    if (!read_midi_sequence(bytes.data(), bytes.size(), sequence, &over)) {
        if (over) over_budget(path, "more notes than a music may hold");
        return false;
    }
    const uint64_t held = sequence.events.capacity() * sizeof(MidiEvent);
    if (!memory_within_budget(path, held)) return false;
    charge_memory_budget(AssetKind::music, held);
    return true;
}

SoundHandle load_sound_now(const char *path, int voices) {
    if (!path || sound_count >= max_sounds) return -1;
    std::vector<uint8_t> bytes;
    int passes = read_sound(path, bytes);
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
        if (audio.device_in_use && audio.open)
            sound_libraries().Mix_AllocateChannels(channels_in_use);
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
            if (sound_libraries().Mix_Playing(c) && sound_libraries().Mix_GetChunk(c) == s->chunk)
                return 1;
        }
        return 0;
    }
    for (int v = 0; v < s->voices; ++v)
        if (s->started[v] && current_pass() - s->start_pass[v] < s->passes) return 1;
    return 0;
}

MusicHandle load_music_now(const char *path) {
    if (!path || music_count >= max_music) return -1;
    MusicSlot m;
    if (!read_music(path, m.sequence)) return -1;
    m.used = true;
    m.path = path;
    musics[music_count] = std::move(m);
    return music_count++;
}

int play_sound_now(SoundHandle sound) {
    SoundSlot *s = sound_slot(sound);
    if (!s) return -1;
    int v = s->next_voice;
    s->next_voice = (v + 1) % s->voices;
    s->start_pass[v] = current_pass();
    s->started[v] = true;
    if (!s->chunk && !s->wav.empty() && audio_ready()) {
        SDL_RWops *rw = SDL_RWFromConstMem(s->wav.data(), int(s->wav.size()));
        s->chunk = rw ? sound_libraries().Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (s->chunk) sound_libraries().Mix_VolumeChunk(s->chunk, MIX_MAX_VOLUME / mix_headroom);
        std::vector<uint8_t>().swap(s->wav); // as a chunk, or counted in passes
    }
    if (s->chunk) sound_libraries().Mix_PlayChannel(s->first_channel + v, s->chunk, 0);
    return 0;
}

int play_music_now(MusicHandle music, int play_type) {
    MusicSlot *m = music_slot(music);
    if (!m) return -1;
    playing_music = music;
    audio.music_loops = play_type == 3;
    if (audio_ready() && audio.hooked) music_synth_play(&m->sequence, play_type == 3);
    return 0;
}

int music_playing_now() {
    return playing_music;
}

int stop_music_now(MusicHandle music) {
    MusicSlot *m = music_slot(music);
    if (!m) return -1;
    if (playing_music == music) {
        if (audio.hooked) music_synth_play(nullptr);
        playing_music = -1;
    }
    return 0;
}

} // namespace kit
