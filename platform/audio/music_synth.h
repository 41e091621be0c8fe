// The one General MIDI synthesiser every music plays through.
//
// sound.cpp opens it once, on its start-up worker thread, before the mixer's music
// hook is installed; from then on only the hook (the audio thread) renders, and the
// main thread only asks for a music with music_synth_play. Tests drive the same
// functions without any sound device.
#pragma once

#include <cstdint>

#include "platform/audio/midi_sequence.h"

namespace kit {

// Loads the soundfont into a new synthesiser at music_rate. Answers false (and
// keeps nothing) when the soundfont cannot be loaded.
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
