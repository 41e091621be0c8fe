// The sound libraries opened with dlopen, and the game's functions taken from them.
#include "platform/audio/sound_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace kit {

const char *const sound_library_game_names[sound_library_count] = {
    "libSDL2_mixer-2.0.so.0", "libfluidsynth.so.3", "libasound.so.2"};
SoundLibraryChoice sound_library_choice;

namespace {

constexpr int library_count = sound_library_count;
SoundLibraryChoice &loading = sound_library_choice;

enum { mixer, synth, alsa };

// Written by the first load that finds everything, never again: a render on the
// audio thread may be calling through it while a test loads once more.
SoundLibraries record;
bool record_written = false;

void say_no_sound(const std::string &why) {
    std::fprintf(stderr, "ゾルテカ: %s; playing without sound\n", why.c_str());
}

template <typename Function>
bool take(void *library, const std::string &library_name, const char *name, Function &into) {
    void *found = dlsym(library, name);
    if (!found) {
        say_no_sound("the sound library " + library_name + " has no " + name);
        return false;
    }
    into = reinterpret_cast<Function>(found);
    return true;
}

// A library opened stays open for the rest of the process, also when another one
// is missing: the game does without sound then, and never asks again.
const SoundLibraries *load(const std::string (&names)[library_count]) {
    void *opened[library_count];
    for (int i = 0; i < library_count; ++i) {
        opened[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!opened[i]) {
            const char *error = dlerror();
            say_no_sound("cannot load the sound library " + names[i] + " (" +
                         (error ? error : "no reason given") + ")");
            return nullptr;
        }
    }
    SoundLibraries found;
    bool whole = true; // up to the first function missing, so that one line says it
#define ZORUTEKA_TAKE(library, name)                                                               \
    whole = whole && take(opened[library], names[library], #name, found.name);
#define ZORUTEKA_TAKE_MIXER(name) ZORUTEKA_TAKE(mixer, name)
#define ZORUTEKA_TAKE_SYNTH(name) ZORUTEKA_TAKE(synth, name)
#define ZORUTEKA_TAKE_ALSA(name) ZORUTEKA_TAKE(alsa, name)
    ZORUTEKA_MIXER_FUNCTIONS(ZORUTEKA_TAKE_MIXER)
    ZORUTEKA_SYNTH_FUNCTIONS(ZORUTEKA_TAKE_SYNTH)
    ZORUTEKA_ALSA_FUNCTIONS(ZORUTEKA_TAKE_ALSA)
#undef ZORUTEKA_TAKE_MIXER
#undef ZORUTEKA_TAKE_SYNTH
#undef ZORUTEKA_TAKE_ALSA
#undef ZORUTEKA_TAKE
    if (!whole) return nullptr;
    if (!record_written) {
        record = found;
        record_written = true;
    }
    return &record;
}

} // namespace

const SoundLibraries *load_sound_libraries() {
    std::lock_guard<std::mutex> held(loading.lock);
    if (!loading.tried) {
        loading.tried = true;
        loading.answer = load(loading.names);
    }
    return loading.answer;
}

const SoundLibraries &sound_libraries() {
    return record;
}

} // namespace kit
