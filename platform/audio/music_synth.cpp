// One fluidsynth synthesiser and one copy of the soundfont for all the musics.
// The events of the playing music are sent from the render itself, each at its own
// frame, so a loop's first note follows its last frame directly and the same
// music always comes out the same.
#include "platform/audio/music_synth.h"

#include "platform/asset_budget.h"
#include "platform/audio/sound_libraries.h"

#include <atomic>
#include <cstring>
#include <sys/stat.h>

namespace kit {

namespace {

// Loudness the mixer's own MIDI player used at full music volume, so the music
// sits against the sound effects as it always has.
constexpr float music_gain = 1.2f;

struct Synth {
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
};
Synth fs;

// Main thread to audio thread: the music asked for, published by its request number.
std::atomic<const MidiSequence *> requested{nullptr};
std::atomic<bool> requested_loop{true};
std::atomic<uint32_t> request_number{0};

// Audio thread only.
struct Playing {
    uint32_t request = 0;
    const MidiSequence *music = nullptr;
    bool loop = true;
    MusicCursor cursor;
    uint8_t held[16][128] = {}; // notes sounding, released when the loop comes round
};
Playing now;

struct SynthSink {
    fluid_synth_t *synth;
    int16_t *out;

    void event(int, const MidiEvent &e) {
        int ch = e.status & 0x0F;
        switch (e.status & 0xF0) {
        case 0x90:
            if (e.data2) {
                sound_libraries().fluid_synth_noteon(synth, ch, e.data1, e.data2);
                now.held[ch][e.data1] = 1;
                break;
            }
            [[fallthrough]]; // velocity 0 is a note-off
        case 0x80:
            sound_libraries().fluid_synth_noteoff(synth, ch, e.data1);
            now.held[ch][e.data1] = 0;
            break;
        case 0xA0:
            sound_libraries().fluid_synth_key_pressure(synth, ch, e.data1, e.data2);
            break;
        case 0xB0:
            sound_libraries().fluid_synth_cc(synth, ch, e.data1, e.data2);
            break;
        case 0xC0:
            sound_libraries().fluid_synth_program_change(synth, ch, e.data1);
            break;
        case 0xD0:
            sound_libraries().fluid_synth_channel_pressure(synth, ch, e.data1);
            break;
        case 0xE0:
            sound_libraries().fluid_synth_pitch_bend(synth, ch, e.data1 | e.data2 << 7);
            break;
        }
    }
    void render(int offset, int count) {
        sound_libraries().fluid_synth_write_s16(synth, count, out, 2 * offset, 2, out,
                                                2 * offset + 1, 2);
    }
    // A note the track leaves sounding at its end is released as it starts again.
    void wrap(int) {
        for (int ch = 0; ch < 16; ++ch)
            for (int key = 0; key < 128; ++key)
                if (now.held[ch][key]) {
                    sound_libraries().fluid_synth_noteoff(synth, ch, key);
                    now.held[ch][key] = 0;
                }
    }
};

bool file_exists(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

const char *system_soundfont() {
    // The small TimGM6mb loads five times faster than the large FluidR3; else
    // whatever General MIDI soundfont the system chose.
    static const char *candidates[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                       "/usr/share/sounds/sf2/default-GM.sf2"};
    for (const char *c : candidates)
        if (file_exists(c)) return c;
    return nullptr;
}

struct BuiltSynth {
    Synth made;
};

BuiltSynth *music_synth_build(const char *soundfont_path) {
    if (!soundfont_path || !load_sound_libraries()) return nullptr;
    // The game says nothing about its music: a soundfont's or a file's oddities
    // are not the player's business.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        sound_libraries().fluid_set_log_function(level, nullptr, nullptr);
    auto *built = new BuiltSynth;
    Synth &s = built->made;
    s.settings = sound_libraries().new_fluid_settings();
    if (s.settings) {
        sound_libraries().fluid_settings_setnum(s.settings, "synth.sample-rate",
                                                double(music_rate));
        // However many notes a music strikes at once, the audio thread renders no more
        // than this many voices (the oldest give way), so one buffer's work is bounded.
        sound_libraries().fluid_settings_setint(s.settings, "synth.polyphony", most_voices_at_once);
        s.synth = sound_libraries().new_fluid_synth(s.settings);
    }
    if (!s.synth ||
        sound_libraries().fluid_synth_sfload(s.synth, soundfont_path, 1) == FLUID_FAILED) {
        music_synth_discard(built); // only ever seen by this thread
        return nullptr;
    }
    sound_libraries().fluid_synth_set_gain(s.synth, music_gain);
    return built;
}

void music_synth_discard(BuiltSynth *built) {
    if (!built) return;
    if (built->made.synth) sound_libraries().delete_fluid_synth(built->made.synth);
    if (built->made.settings) sound_libraries().delete_fluid_settings(built->made.settings);
    delete built;
}

void music_synth_install(BuiltSynth *built) {
    if (!built) return;
    if (fs.synth) {
        music_synth_discard(built);
        return;
    }
    fs = built->made;
    delete built;
    now = Playing{};
    now.request = request_number.load(std::memory_order_acquire);
    now.music = requested.load(std::memory_order_relaxed);
    now.loop = requested_loop.load(std::memory_order_relaxed);
}

bool music_synth_open(const char *soundfont_path) {
    if (fs.synth) return true;
    BuiltSynth *built = music_synth_build(soundfont_path);
    if (!built) return false;
    music_synth_install(built);
    return true;
}

bool music_synth_is_open() {
    return fs.synth != nullptr;
}

void music_synth_close() {
    if (fs.synth) sound_libraries().delete_fluid_synth(fs.synth);
    if (fs.settings) sound_libraries().delete_fluid_settings(fs.settings);
    fs = Synth{};
    now = Playing{};
    requested.store(nullptr);
}

void music_synth_play(const MidiSequence *music, bool loop) {
    requested.store(music, std::memory_order_relaxed);
    requested_loop.store(loop, std::memory_order_relaxed);
    request_number.fetch_add(1, std::memory_order_release);
}

void music_synth_render(int16_t *out, int frames) {
    if (frames <= 0) return;
    uint32_t request = request_number.load(std::memory_order_acquire);
    if (request != now.request && fs.synth) {
        // A new music (or the same one again) starts from silence, as a fresh one would.
        sound_libraries().fluid_synth_system_reset(fs.synth);
        uint32_t asked = request;
        const MidiSequence *music = requested.load(std::memory_order_relaxed);
        bool loop = requested_loop.load(std::memory_order_relaxed);
        now = Playing{};
        now.request = asked;
        now.music = music;
        now.loop = loop;
    }
    if (!fs.synth || !now.music) {
        std::memset(out, 0, size_t(frames) * 2 * sizeof(int16_t));
        return;
    }
    SynthSink sink{fs.synth, out};
    advance_music(*now.music, now.cursor, frames, sink, now.loop);
}

} // namespace kit
