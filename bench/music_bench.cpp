// What the three musics cost to get ready, the mixer's own MIDI player against our
// one synthesiser, on the game's built musics (build/content/protect).
//
//   MusicReady/MixerPerMusic  Mix_LoadMUS_RW of each music: a synthesiser and a
//                             soundfont copy each (the way the game used to load)
//   MusicReady/OneSynth       one synthesiser and soundfont, and each music read
//                             and checked into its event list (the way it loads now)
//   MusicReady/ReadOnly       the part of that load_music does on the main thread
//   MusicRender/OneSynth      one second of the title music rendered (audio thread)
//
// Counter rss_MB: the process's resident memory grown while the three are held
// (the first time; later rounds reuse freed memory).
// For a whole-process figure run one benchmark alone under /usr/bin/time -f %M.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/audio/midi_sequence.h"
#include "platform/audio/music_synth.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> musics() {
    std::vector<Bytes> out;
#ifdef ZORUTEKA_AUDIO_DIR
    for (const char *name : {"title.mid", "fil.mid", "end.mid"}) {
        std::ifstream in(std::filesystem::path(ZORUTEKA_AUDIO_DIR) / name, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (out.back().empty()) out.pop_back();
    }
#endif
    return out;
}

double rss_mb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void MixerPerMusic(benchmark::State &state) {
    std::vector<Bytes> files = musics();
    const char *font = kit::system_soundfont();
    if (files.size() != 3 || !font) return state.SkipWithError("musics or soundfont missing");
    setenv("SDL_AUDIODRIVER", "dummy", 1); // the synthesiser's work only, on any machine
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0)
        return state.SkipWithError("no mixer");
    Mix_Init(MIX_INIT_MID);
    Mix_SetSoundFonts(font);
    static double grown = -1; // the first round in this process
    for (auto _ : state) {
        double before = rss_mb();
        std::vector<Mix_Music *> loaded;
        for (Bytes &b : files)
            loaded.push_back(Mix_LoadMUS_RW(SDL_RWFromConstMem(b.data(), int(b.size())), 1));
        if (grown < 0) grown = rss_mb() - before;
        for (Mix_Music *m : loaded) {
            if (!m) state.SkipWithError("the mixer cannot load the music");
            Mix_FreeMusic(m);
        }
    }
    state.counters["rss_MB"] = grown;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void OneSynth(benchmark::State &state) {
    std::vector<Bytes> files = musics();
    const char *font = kit::system_soundfont();
    if (files.size() != 3 || !font) return state.SkipWithError("musics or soundfont missing");
    static double grown = -1; // the first round in this process
    for (auto _ : state) {
        double before = rss_mb();
        if (!kit::music_synth_open(font)) return state.SkipWithError("no synthesiser");
        std::vector<kit::MidiSequence> loaded(3);
        for (size_t i = 0; i < 3; ++i)
            kit::read_midi_sequence(files[i].data(), files[i].size(), loaded[i]);
        if (grown < 0) grown = rss_mb() - before;
        kit::music_synth_close();
    }
    state.counters["rss_MB"] = grown;
}

void ReadOnly(benchmark::State &state) {
    std::vector<Bytes> files = musics();
    if (files.size() != 3) return state.SkipWithError("musics missing");
    for (auto _ : state) {
        kit::MidiSequence s;
        for (Bytes &b : files)
            benchmark::DoNotOptimize(kit::read_midi_sequence(b.data(), b.size(), s));
    }
}

void RenderOneSecond(benchmark::State &state) {
    std::vector<Bytes> files = musics();
    const char *font = kit::system_soundfont();
    if (files.size() != 3 || !font || !kit::music_synth_open(font))
        return state.SkipWithError("musics or soundfont missing");
    kit::MidiSequence title;
    kit::read_midi_sequence(files[0].data(), files[0].size(), title);
    kit::music_synth_play(&title);
    std::vector<int16_t> buffer(2 * 1024);
    for (auto _ : state)
        for (int i = 0; i < kit::music_rate / 1024; ++i)
            kit::music_synth_render(buffer.data(), 1024);
    kit::music_synth_play(nullptr);
    kit::music_synth_close();
}

} // namespace

BENCHMARK(MixerPerMusic)->Name("MusicReady/MixerPerMusic")->Unit(benchmark::kMillisecond);
BENCHMARK(OneSynth)->Name("MusicReady/OneSynth")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOnly)->Name("MusicReady/ReadOnly")->Unit(benchmark::kMicrosecond);
BENCHMARK(RenderOneSecond)->Name("MusicRender/OneSynth")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
