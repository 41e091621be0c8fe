// The one General MIDI synthesiser every music plays through.
//
// sound.cpp builds it on a worker when the first music is due (loading the
// soundfont takes a while) into a synthesiser nobody else can see; the main thread installs the
// finished one and only then hooks it into the mixer. From then on only the hook (the audio thread)
// renders, and the main thread only asks for a music with music_synth_play. The
// hook is taken out before the synthesiser is deleted or the device closes. Tests
// drive the same functions without any sound device.
#pragma once

#include <cstdint>

#include "platform/audio/midi_sequence.h"

namespace kit {

struct BuiltSynth;

// Any thread: a new synthesiser at music_rate with the soundfont loaded, or
// nullptr (nothing kept) when the soundfont, or the sound libraries
// (sound_libraries.h, loaded here if need be), cannot be loaded. Nothing renders
// through it until it is installed.
BuiltSynth *music_synth_build(const char *soundfont_path);
// Deletes a built synthesiser that was never installed.
void music_synth_discard(BuiltSynth *built);
// Main thread, while no render can run: `built` becomes the synthesiser every
// render uses (a synthesiser already installed stays, and `built` is discarded).
void music_synth_install(BuiltSynth *built);

// Both at once, on the calling thread (the tests).
bool music_synth_open(const char *soundfont_path);
bool music_synth_is_open();
// Deletes the synthesiser. The caller makes sure no render is running.
void music_synth_close();

// Any thread: from the next render on, `music` plays from its beginning, looping
// or once (nullptr: silence). Asking for the music already playing restarts it.
// The sequence must stay unchanged and alive while it may be rendered.
void music_synth_play(const MidiSequence *music, bool loop = true);

// Audio thread: the next `frames` stereo frames (interleaved 16-bit), replacing
// what `out` held. Silence while no music plays or no synthesiser is open.
void music_synth_render(int16_t *out, int frames);

// The General MIDI soundfont of the system, or nullptr when it has none.
const char *system_soundfont();

} // namespace kit
