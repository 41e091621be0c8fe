/*
 * Turns recipe text into a Recipe, line by line, and stops at the first error. parse_recipe hands
 * each line to a Parser, which treats it as a setting of the whole sound until the first "voice"
 * and as a setting of the current voice from then on. That voice stays in the parser and joins
 * recipe.voices only when finish_voice runs, at the next "voice" line or after the last line. A
 * melody waits until then as well, so its copies carry the voice's other settings even when those
 * lines come after "notes".
 */
#include "tools/soundgen/recipe.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace soundgen {

namespace {

// strtod must use up the whole text, so "3x" fails; infinity and NaN are refused too, which lets
// callers rely on plain range comparisons.
bool parse_number(const std::string &text, double &value) {
    if (text.empty()) return false;
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Splits a line into words, dropping the comment: a '#' that starts a word
// (inside a word it is a sharp, as in "F#4").
std::vector<std::string> words_of(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        if (w[0] == '#') break;
        words.push_back(w);
    }
    return words;
}

// parse_recipe fills these members by position, so adding or moving one means changing the
// initializer there. The two references are the caller's own objects: after an error the recipe
// keeps what was read so far.
struct Parser {
    Recipe &recipe;
    std::string &error;
    int line_number = 0;
    bool in_voice = false;
    Voice voice;
    // A melody waiting to be spread over copies of the voice.
    double notes_step = 0.0;
    // Kept as unparsed words until finish_voice; an empty list means the voice is added once, as
    // it stands.
    std::vector<std::string> notes;
    int notes_line = 0;

    // The result is false in every case, so a caller can report and give up with one "return
    // fail(...)".
    bool fail(const std::string &what) {
        error = "line " + std::to_string(line_number) + ": " + what;
        return false;
    }

    // Both bounds are allowed values.
    bool number(const std::string &word, double &value, double low, double high) {
        if (!parse_number(word, value)) return fail("'" + word + "' is not a number");
        if (value < low || value > high) return fail("'" + word + "' is out of range");
        return true;
    }

    // Zero is refused because glide divides by the starting frequency, and because a freq_end of 0
    // means no slide.
    bool frequency(const std::string &word, double &hz) {
        if (!parse_frequency(word, hz)) return fail("'" + word + "' is not a frequency or note");
        if (hz <= 0.0 || hz > 20000.0) return fail("'" + word + "' is out of range");
        return true;
    }

    // Counts the values without the keyword. Callers run it before touching w[1] and beyond, which
    // may not exist otherwise.
    bool count(const std::vector<std::string> &w, size_t low, size_t high) {
        size_t n = w.size() - 1;
        if (n < low || n > high) return fail("'" + w[0] + "' takes the wrong number of values");
        return true;
    }

    // Adds the pending voice, or one copy per note. With "notes 0.12 C5 E5 G5*2", at 0 and gate
    // 0.9, C5 starts at 0, E5 at 0.12 and G5 at 0.24, held for 2 * 0.12 * 0.9 = 0.216 s.
    bool finish_voice() {
        if (!in_voice) return true;
        in_voice = false;
        if (notes.empty()) {
            recipe.voices.push_back(voice);
            return true;
        }
        int here = line_number;
        line_number = notes_line; // a bad note is reported on its own line
        double t = voice.at;
        for (const std::string &token : notes) {
            std::string name = token;
            double steps = 1.0;
            // The count may be a fraction, as in "C5*0.5", and works on rests too; "C5*" fails
            // because nothing follows the star.
            size_t star = token.find('*');
            if (star != std::string::npos) {
                name = token.substr(0, star);
                if (!number(token.substr(star + 1), steps, 0.001, 1000.0)) return false;
            }
            if (name != "-") {
                Voice v = voice;
                if (!frequency(name, v.freq)) return false;
                // Each note has a fixed pitch, so a slide given by the voice's "freq" line is
                // dropped, and its "dur" is replaced just below.
                v.freq_end = 0.0;
                v.at = t;
                v.dur = steps * notes_step * voice.gate;
                recipe.voices.push_back(v);
            }
            // Time moves on by the full step whatever the gate, so the gate shortens notes without
            // changing the rhythm.
            t += steps * notes_step;
        }
        notes.clear();
        // parse_recipe goes on counting from this number, so without restoring it the errors of
        // later lines would name the wrong line.
        line_number = here;
        return true;
    }

    bool sound_line(const std::vector<std::string> &w) {
        const std::string &k = w[0];
        if (k == "length") return count(w, 1, 1) && number(w[1], recipe.length, 0.001, 60.0);
        if (k == "peak") return count(w, 1, 1) && number(w[1], recipe.peak, 0.0, 1.0);
        if (k == "fadeout") return count(w, 1, 1) && number(w[1], recipe.fadeout, 0.0, 60.0);
        if (k == "echo")
            return count(w, 2, 2) && number(w[1], recipe.echo_delay, 0.001, 5.0) &&
                   number(w[2], recipe.echo_feedback, 0.0, 0.95);
        if (k == "rate") {
            double r = 0;
            if (!count(w, 1, 1) || !number(w[1], r, 8000, 96000)) return false;
            // A fraction is cut off: 22050.7 becomes 22050.
            recipe.rate = int(r);
            return true;
        }
        return fail("unknown keyword '" + k + "'");
    }

    bool voice_line(const std::vector<std::string> &w) {
        const std::string &k = w[0];
        Voice &v = voice;
        if (k == "wave") {
            if (!count(w, 1, 1)) return false;
            // The order must match enum Wave, because the index is cast straight to it.
            static const char *names[] = {"sine", "square", "triangle", "saw", "noise"};
            for (int i = 0; i < 5; ++i)
                if (w[1] == names[i]) {
                    v.wave = Wave(i);
                    return true;
                }
            return fail("unknown wave '" + w[1] + "'");
        }
        if (k == "at") return count(w, 1, 1) && number(w[1], v.at, 0.0, 60.0);
        if (k == "dur") return count(w, 1, 1) && number(w[1], v.dur, 0.0, 60.0);
        if (k == "level") return count(w, 1, 1) && number(w[1], v.level, 0.0, 10.0);
        if (k == "duty") return count(w, 1, 1) && number(w[1], v.duty, 0.01, 0.99);
        if (k == "gate") return count(w, 1, 1) && number(w[1], v.gate, 0.01, 1.0);
        if (k == "freq") {
            if (!count(w, 1, 2) || !frequency(w[1], v.freq)) return false;
            // Cleared first so that a later "freq" line with one value cancels the slide of an
            // earlier one.
            v.freq_end = 0.0;
            return w.size() < 3 || frequency(w[2], v.freq_end);
        }
        if (k == "adsr")
            return count(w, 4, 4) && number(w[1], v.attack, 0.0, 60.0) &&
                   number(w[2], v.decay, 0.0, 60.0) && number(w[3], v.sustain, 0.0, 1.0) &&
                   number(w[4], v.release, 0.0, 60.0);
        if (k == "vibrato")
            return count(w, 2, 2) && number(w[1], v.vibrato_rate, 0.0, 100.0) &&
                   number(w[2], v.vibrato_depth, 0.0, 12.0);
        // Both filters share this code through references to their own pair of fields. The lower
        // bound of 10 keeps the start above zero, as glide needs.
        if (k == "lowpass" || k == "highpass") {
            double &from = k == "lowpass" ? v.lowpass : v.highpass;
            double &to = k == "lowpass" ? v.lowpass_end : v.highpass_end;
            to = 0.0;
            if (!count(w, 1, 2) || !number(w[1], from, 10.0, 20000.0)) return false;
            return w.size() < 3 || number(w[2], to, 10.0, 20000.0);
        }
        if (k == "seed") {
            double s = 0;
            // The upper bound is the largest 32-bit unsigned value, which a double holds exactly.
            if (!count(w, 1, 1) || !number(w[1], s, 0, 4294967295.0)) return false;
            v.seed = unsigned(s);
            return true;
        }
        if (k == "partials") {
            if (!count(w, 1, 64)) return false;
            // A second "partials" line replaces the first instead of adding to it.
            v.partials.clear();
            for (size_t i = 1; i < w.size(); ++i) {
                size_t colon = w[i].find(':');
                if (colon == std::string::npos)
                    return fail("partial '" + w[i] + "' needs ratio:amp");
                Partial p;
                if (!number(w[i].substr(0, colon), p.ratio, 0.01, 64.0) ||
                    !number(w[i].substr(colon + 1), p.amp, 0.0, 10.0))
                    return false;
                v.partials.push_back(p);
            }
            return true;
        }
        if (k == "notes") {
            // At least two values means a step and one note, so an accepted line never leaves the
            // list empty. The notes themselves are checked in finish_voice.
            if (!count(w, 2, 4096) || !number(w[1], notes_step, 0.001, 10.0)) return false;
            notes.assign(w.begin() + 2, w.end());
            notes_line = line_number;
            return true;
        }
        return fail("unknown voice keyword '" + k + "'");
    }

    bool line(const std::string &text) {
        std::vector<std::string> w = words_of(text);
        if (w.empty()) return true;
        if (w[0] == "voice") {
            if (w.size() != 1) return fail("'voice' takes no values");
            if (!finish_voice()) return false;
            in_voice = true;
            // Settings don't carry over: each voice starts again from the defaults.
            voice = Voice{};
            notes.clear();
            return true;
        }
        // There is no way back to the sound's settings: "length" after a "voice" line is an
        // unknown voice keyword.
        return in_voice ? voice_line(w) : sound_line(w);
    }
};

} // namespace

// Tries a plain number first, with no range check; the parser's frequency() adds that. For "Bb3",
// B is 11, the flat makes it 10, and (3 + 1) * 12 + 10 = 58, eleven semitones below A4 at 69, or
// about 233.1 Hz.
bool parse_frequency(const std::string &text, double &hz) {
    if (parse_number(text, hz)) return true;
    if (text.size() < 2) return false;
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    // The note letter may be in either case, but a flat is a small 'b' in second place, so "bb3"
    // is B flat and "b3" is B.
    char letter = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') return false;
    int semitone = steps[letter - 'A'];
    size_t i = 1;
    if (text[i] == '#') {
        ++semitone;
        ++i;
    } else if (text[i] == 'b') {
        --semitone;
        ++i;
    }
    if (i >= text.size()) return false;
    char *end = nullptr;
    long octave = std::strtol(text.c_str() + i, &end, 10);
    if (end != text.c_str() + text.size() || octave < -1 || octave > 9) return false;
    // A sharp or flat may cross the octave without special care: "B#3" gives 60, the same as "C4".
    int midi = int(octave + 1) * 12 + semitone;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

bool parse_recipe(const std::string &text, Recipe &recipe, std::string &error) {
    recipe = Recipe{};
    error.clear();
    Parser p{recipe, error, 0, false, Voice{}, 0.0, {}, 0};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        ++p.line_number;
        if (!p.line(line)) return false;
    }
    // The last voice has no "voice" line after it to finish it.
    if (!p.finish_voice()) return false;
    // This check and the next concern the recipe as a whole, so their messages carry no line
    // number.
    if (recipe.length <= 0.0) {
        error = "the recipe gives no length";
        return false;
    }
    if (recipe.voices.empty()) {
        error = "the recipe has no voice";
        return false;
    }
    return true;
}

} // namespace soundgen
