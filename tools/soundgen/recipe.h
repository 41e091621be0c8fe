// Sound recipes: the readable text from which the game's sound effects are made.
//
// A recipe is a list of lines "keyword values..."; a word starting with '#'
// begins a comment. Lines before the first "voice" describe the whole sound;
// each "voice" line starts a new voice (a note with its own waveform and
// envelope) and the lines after it describe that voice until the next "voice".
// Indentation is only for the eye.
//
//   length 0.45            whole sound, seconds (the file is exactly this long)
//   peak 0.7               loudest sample as a fraction of full scale
//   echo 0.09 0.3          delay in seconds, feedback 0..0.95
//   fadeout 0.05           linear fade over the last seconds
//   voice
//     wave sine            sine | square | triangle | saw | noise
//     at 0.02              start time, seconds
//     dur 0.2              held time, seconds (release follows)
//     freq E6              Hz or a note name (A4 = 440); two values slide
//     freq 880 440           from the first to the second over "dur"
//     level 0.8            loudness of this voice in the mix
//     adsr 0.003 0.08 0.3 0.2   attack, decay (s), sustain level, release (s)
//     partials 1:1 2:0.3   frequency ratio:amplitude pairs added together
//     vibrato 6 0.2        rate in Hz, depth in semitones
//     duty 0.25            pulse width of "square"
//     lowpass 3000 800     2-pole filter cutoff in Hz, optionally sliding over
//     highpass 200           the voice's whole sounding time
//     seed 7               noise generator seed (noise is reproducible); for
//                            noise, "freq" is how often it changes (20000: white)
//     gate 0.8             with "notes": held fraction of each step
//     notes 0.12 C5 E5 G5*2 - C6*4
//                          a melody: step in seconds, then notes; "*n" holds
//                          a note n steps, "-" rests one step. The voice is
//                          copied once per note, the first at "at".
#pragma once

#include <string>
#include <vector>

namespace soundgen {

enum class Wave { sine, square, triangle, saw, noise };

struct Partial {
    double ratio = 1.0;
    double amp = 1.0;
};

struct Voice {
    Wave wave = Wave::sine;
    double at = 0.0;
    double dur = 0.1;
    double freq = 440.0;
    double freq_end = 0.0; // 0: no slide
    double level = 1.0;
    double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
    std::vector<Partial> partials; // empty: the fundamental alone
    double vibrato_rate = 0.0, vibrato_depth = 0.0;
    double duty = 0.5;
    double lowpass = 0.0, lowpass_end = 0.0; // 0: off / no sweep
    double highpass = 0.0, highpass_end = 0.0;
    unsigned seed = 1;
    double gate = 0.9;
};

struct Recipe {
    int rate = 44100;
    double length = 0.0;
    double peak = 0.8;
    double echo_delay = 0.0, echo_feedback = 0.0;
    double fadeout = 0.0;
    std::vector<Voice> voices;
};

// Frequency in Hz of a note name such as "A4", "C#5", "Bb3" (equal temperament,
// A4 = 440 Hz), or a plain number. Returns false when the text is neither.
bool parse_frequency(const std::string &text, double &hz);

// Parses a recipe. On failure returns false and sets error to "line N: what".
bool parse_recipe(const std::string &text, Recipe &recipe, std::string &error);

} // namespace soundgen
