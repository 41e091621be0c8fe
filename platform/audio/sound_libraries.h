// The sound libraries (SDL2_mixer, fluidsynth, ALSA), opened while the game runs
// instead of by the dynamic loader at exec.
//
// Together they bring some seventy libraries of their own (glib, sndfile, pulse,
// jack, ...), whose mapping cost a start-up half of its time before the first
// picture though none of them is needed for it. The device worker opens them
// before it opens the device (audio/sound.cpp); a library or a function that is
// missing leaves the game without sound, with one line on stderr.
//
// Every function the game calls is in one record of pointers, each typed from the
// library's own header. Only platform/audio/ includes this header.
#pragma once

#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <mutex>
#include <string>

namespace kit {

// The functions the game takes from each library (sound_libraries.cpp names the
// libraries).
#define ZORUTEKA_MIXER_FUNCTIONS(X)                                                                \
    X(Mix_AllocateChannels)                                                                        \
    X(Mix_CloseAudio)                                                                              \
    X(Mix_FreeChunk)                                                                               \
    X(Mix_GetChunk)                                                                                \
    X(Mix_HaltChannel)                                                                             \
    X(Mix_HookMusic)                                                                               \
    X(Mix_LoadWAV_RW)                                                                              \
    X(Mix_OpenAudioDevice)                                                                         \
    X(Mix_PlayChannel)                                                                             \
    X(Mix_Playing)                                                                                 \
    X(Mix_SetPostMix)                                                                              \
    X(Mix_VolumeChunk)

#define ZORUTEKA_SYNTH_FUNCTIONS(X)                                                                \
    X(delete_fluid_settings)                                                                       \
    X(delete_fluid_synth)                                                                          \
    X(fluid_set_log_function)                                                                      \
    X(fluid_settings_setint)                                                                       \
    X(fluid_settings_setnum)                                                                       \
    X(fluid_synth_cc)                                                                              \
    X(fluid_synth_channel_pressure)                                                                \
    X(fluid_synth_key_pressure)                                                                    \
    X(fluid_synth_noteoff)                                                                         \
    X(fluid_synth_noteon)                                                                          \
    X(fluid_synth_pitch_bend)                                                                      \
    X(fluid_synth_program_change)                                                                  \
    X(fluid_synth_set_gain)                                                                        \
    X(fluid_synth_sfload)                                                                          \
    X(fluid_synth_system_reset)                                                                    \
    X(fluid_synth_write_s16)                                                                       \
    X(new_fluid_settings)                                                                          \
    X(new_fluid_synth)

#define ZORUTEKA_ALSA_FUNCTIONS(X) X(snd_lib_error_set_handler)

struct SoundLibraries {
#define ZORUTEKA_SOUND_POINTER(name) decltype(&::name) name = nullptr;
    ZORUTEKA_MIXER_FUNCTIONS(ZORUTEKA_SOUND_POINTER)
    ZORUTEKA_SYNTH_FUNCTIONS(ZORUTEKA_SOUND_POINTER)
    ZORUTEKA_ALSA_FUNCTIONS(ZORUTEKA_SOUND_POINTER)
#undef ZORUTEKA_SOUND_POINTER
};

// Any thread: opens the libraries and takes every function from them, the first
// time; later calls answer what the first one found. nullptr when a library or a
// function is missing; that first call then said which on stderr, in one line.
const SoundLibraries *load_sound_libraries();

// The functions, once load_sound_libraries has answered them. A mixer chunk, an
// open device or a synthesiser exists only after that, so whoever holds one calls
// through here. The record is written once and never changes.
const SoundLibraries &sound_libraries();

// The sonames the game was built against, in the order they are opened: the mixer
// first, whose absence says the most.
constexpr int sound_library_count = 3;
extern const char *const sound_library_game_names[sound_library_count];

// Which files the next load opens (the game's sonames unless the headless driver's
// controls put stand-ins in), and the answer of the last load, under its lock.
struct SoundLibraryChoice {
    std::mutex lock;
    bool tried = false;
    const SoundLibraries *answer = nullptr;
    std::string names[sound_library_count] = {
        sound_library_game_names[0], sound_library_game_names[1], sound_library_game_names[2]};
};
extern SoundLibraryChoice sound_library_choice;

} // namespace kit
