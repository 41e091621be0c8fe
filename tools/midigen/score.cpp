/*
 * Reads a text score into a Song of timed notes. Parser::run cuts the text into numbered lines of
 * words, records the patterns, reads the head and each track's range, and at last plays the tracks
 * one by one. play walks a range with a Voice holding the track's running state and calls itself
 * for repeats and patterns; lines of music go through music_line and music_word to add_notes. A
 * step that fails sets the shared error text and returns false, which its callers pass up.
 */
#include "tools/midigen/score.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace midigen {

namespace {

struct Line {
    int number = 0;
    std::vector<std::string> words;
};

struct Range {
    size_t begin = 0, end = 0; // lines [begin, end)
};

// The whole text must be a number, so 12x fails, and value is untouched on failure. The limit of a
// million either way also rejects what strtol clips on overflow.
bool parse_int(const std::string &text, int &value) {
    if (text.empty()) return false;
    char *end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || v < -1000000 || v > 1000000) return false;
    value = int(v);
    return true;
}

bool is_block_start(const std::string &w) {
    return w == "repeat";
}

// Everything one track accumulates while its lines are played.
struct Voice {
    Track track;
    // Ticks from the song's start, where the next note or rest begins.
    uint32_t pos = 0;
    // Kept from word to word: a note without a length takes the last one given.
    uint32_t length = ticks_per_quarter;
    int velocity = 90;
    int gate = 95;
    int stress = 0;
    // Semitones added to note names, but not on the drum channel.
    int transpose = 0;
};

struct Parser {
    Song &song;
    std::string &error;
    std::vector<Line> lines;
    std::map<std::string, Range> patterns;
    // Must be set before fail is called, since fail puts it in the message.
    int line_number = 0;
    int play_depth = 0;
    long lines_played = 0;

    bool fail(const std::string &what) {
        error = "line " + std::to_string(line_number) + ": " + what;
        return false;
    }

    // Index of the "end" closing the block opened at line i (a repeat or a
    // pattern), or lines.size() when there is none.
    size_t block_end(size_t i, size_t limit) const {
        // For the lines repeat, C4, repeat, D4, end, end, the answer for index 0 is 5: the inner
        // repeat raises depth and the first 'end' lowers it again.
        int depth = 0;
        for (size_t j = i + 1; j < limit; ++j) {
            const std::string &w = lines[j].words[0];
            if (is_block_start(w)) ++depth;
            if (w == "end") {
                if (depth == 0) return j;
                --depth;
            }
        }
        return lines.size();
    }

    // Takes exactly one number, both limits included. value may be overwritten even when the range
    // test fails, but the failure then ends the parse.
    bool setting(const Line &l, int low, int high, int &value) {
        if (l.words.size() != 2 || !parse_int(l.words[1], value) || value < low || value > high)
            return fail("'" + l.words[0] + "' needs one number from " + std::to_string(low) +
                        " to " + std::to_string(high));
        return true;
    }

    bool add_notes(Voice &v, const std::vector<int> &keys, uint32_t length, bool accent) {
        // The metre's own accent: a note on the bar's first beat is leaned on, one
        // between the beats played lighter.
        int metric = 0;
        const uint32_t beat = song.bar_ticks() / uint32_t(song.beats_per_bar);
        if (v.pos % song.bar_ticks() == 0)
            metric = v.stress;
        else if (v.pos % beat != 0)
            metric = -v.stress / 2;
        // With velocity 90 and stress 10, a note on the bar's first beat gets 100, one on another
        // beat 90 and one between beats 85; an accent adds 20. The floor is 1 because MIDI reads a
        // note-on of velocity 0 as a note-off.
        int velocity = std::clamp(v.velocity + metric + (accent ? 20 : 0), 1, 127);
        // Length 480 at gate 95 sounds for 456 ticks. The product is taken in 64 bits so that it
        // cannot overflow, and a tiny length still sounds for one tick.
        uint32_t sounding = std::max<uint32_t>(1, uint32_t(uint64_t(length) * v.gate / 100));
        for (int key : keys) {
            // note_key has checked the written key, but the transposition added since may push it
            // out.
            if (key < 0 || key > 127) return fail("a note falls outside the MIDI range");
            v.track.notes.push_back(Note{v.pos, sounding, key, velocity});
        }
        // Time moves once for the whole chord, and by the full length, not the gated one.
        v.pos += length;
        return true;
    }

    // One pitch word of a note or chord: a drum name on the drum channel, else a note.
    bool key_of(const Voice &v, const std::string &word, int &key) {
        // Channel 9 counted from 0 is General MIDI's percussion channel. Drum names are tried
        // first, and transposition is left out, as it would turn one drum into another.
        if (v.track.channel == 9) {
            key = drum_key(word);
            if (key >= 0) return true;
            key = note_key(word);
            if (key >= 0) return true;
            return fail("'" + word + "' is not a drum or note");
        }
        key = note_key(word);
        if (key < 0) return fail("'" + word + "' is not a note");
        key += v.transpose;
        return true;
    }

    // Peels a note or chord from its end, accent first and then length: [C4 E4]:2> loses its '>',
    // splits at the colon into [C4 E4] and 2, and both keys start together.
    bool music_word(Voice &v, std::string word) {
        if (word == "|") {
            // A bar line adds no time; it checks that the music so far fills whole bars.
            if (v.pos % song.bar_ticks() != 0)
                return fail("bar line " + std::to_string(v.pos % song.bar_ticks()) +
                            " ticks past a bar's start");
            return true;
        }
        if (word.size() > 1 && word[0] == 'v' &&
            std::isdigit(static_cast<unsigned char>(word[1]))) {
            int vel = 0;
            if (!parse_int(word.substr(1), vel) || vel < 1 || vel > 127)
                return fail("velocity '" + word + "' must be 1 to 127");
            v.velocity = vel;
            return true;
        }
        bool accent = false;
        if (!word.empty() && word.back() == '>') {
            accent = true;
            word.pop_back();
        }
        std::string pitches = word, length;
        size_t close = word.rfind(']');
        size_t colon = word.find(':', close == std::string::npos ? 0 : close);
        if (colon != std::string::npos) {
            pitches = word.substr(0, colon);
            length = word.substr(colon + 1);
        }
        if (!length.empty()) {
            v.length = length_ticks(length);
            if (v.length == 0) return fail("'" + length + "' is not a length");
        } else if (colon != std::string::npos) {
            return fail("'" + word + "' has an empty length");
        }
        // A rest moves time on without a note, and its length still carries over to the next word.
        if (pitches == "r") {
            v.pos += v.length;
            return true;
        }
        std::vector<int> keys;
        if (!pitches.empty() && pitches[0] == '[') {
            if (pitches.back() != ']') return fail("chord '" + pitches + "' is not closed");
            std::istringstream in(pitches.substr(1, pitches.size() - 2));
            for (std::string p; in >> p;) {
                int key = 0;
                if (!key_of(v, p, key)) return false;
                keys.push_back(key);
            }
            if (keys.empty()) return fail("empty chord");
        } else {
            int key = 0;
            if (!key_of(v, pitches, key)) return false;
            keys.push_back(key);
        }
        return add_notes(v, keys, v.length, accent);
    }

    bool music_line(Voice &v, const Line &l) {
        const std::vector<std::string> &w = l.words;
        for (size_t i = 0; i < w.size(); ++i) {
            std::string word = w[i];
            // A chord written with spaces is one word: "[C4 E4 G4]:2".
            if (word[0] == '[') {
                while (word.find(']') == std::string::npos && i + 1 < w.size())
                    word += " " + w[++i];
            }
            if (!music_word(v, word)) return false;
        }
        return true;
    }

    // Settings changed inside a repeat or pattern stay in v afterwards, while the shift given to a
    // 'play' is taken off again.
    bool play(Voice &v, Range r) {
        for (size_t i = r.begin; i < r.end; ++i) {
            // Past the song's end there is nothing more to write (the caller
            // reports it); stopping here also keeps runaway repeats short.
            if (v.pos > song.length) return true;
            // Lines that add no time, such as 'volume' in nested repeats, do not trip the test
            // above, so their number is limited as well. The count runs over all tracks together.
            if (++lines_played > 1000000) return fail("the score repeats itself too much");
            const Line &l = lines[i];
            line_number = l.number;
            const std::string &k = l.words[0];
            if (k == "repeat") {
                int times = 0;
                if (!setting(l, 1, 64, times)) return false;
                size_t close = block_end(i, r.end);
                if (close >= r.end) return fail("'repeat' has no 'end'");
                for (int n = 0; n < times && v.pos <= song.length; ++n)
                    if (!play(v, Range{i + 1, close})) return false;
                // The loop's ++i then passes the 'end', which is why an 'end' that play meets
                // itself is a stray one.
                i = close;
            } else if (k == "end") {
                return fail("'end' without 'repeat'");
            } else if (k == "play") {
                int shift = 0;
                if (l.words.size() < 2 || l.words.size() > 3 ||
                    (l.words.size() == 3 && !parse_int(l.words[2], shift)))
                    return fail("'play' needs a pattern name and an optional transposition");
                auto found = patterns.find(l.words[1]);
                if (found == patterns.end()) return fail("no pattern '" + l.words[1] + "'");
                // A pattern that plays itself would recurse without end; the seventeenth level is
                // refused.
                if (play_depth >= 16) return fail("patterns play each other too deeply");
                ++play_depth;
                // Shifts add up: under a transposition of 2, 'play riff 5' sounds 7 semitones up,
                // and a play inside riff adds to that.
                v.transpose += shift;
                bool ok = play(v, found->second);
                v.transpose -= shift;
                --play_depth;
                if (!ok) return false;
            } else if (k == "channel") {
                int c = 0;
                if (!setting(l, 1, 16, c)) return false;
                // The score counts from 1 and the track from 0, so 'channel 10' selects the drums.
                // key_of looks at this value note by note, so the line must come before any drum
                // names.
                v.track.channel = c - 1;
            } else if (k == "program") {
                int p = 0;
                if (!setting(l, 1, 128, p)) return false;
                v.track.program = p - 1;
            } else if (k == "volume") {
                if (!setting(l, 0, 127, v.track.volume)) return false;
            } else if (k == "pan") {
                if (!setting(l, 0, 127, v.track.pan)) return false;
            } else if (k == "reverb") {
                if (!setting(l, 0, 127, v.track.reverb)) return false;
            } else if (k == "chorus") {
                if (!setting(l, 0, 127, v.track.chorus)) return false;
            } else if (k == "stress") {
                if (!setting(l, 0, 40, v.stress)) return false;
            } else if (k == "gate") {
                if (!setting(l, 1, 100, v.gate)) return false;
            } else if (k == "transpose") {
                if (!setting(l, -48, 48, v.transpose)) return false;
            } else if (k == "title" || k == "tempo" || k == "meter" || k == "bars") {
                return fail("'" + k + "' belongs at the head of the score");
            } else if (!music_line(v, l)) {
                return false;
            }
        }
        return true;
    }

    bool head_line(const Line &l) {
        const std::string &k = l.words[0];
        if (k == "title") {
            song.title.clear();
            for (size_t i = 1; i < l.words.size(); ++i)
                song.title += (i > 1 ? " " : "") + l.words[i];
            return true;
        }
        if (k == "tempo") {
            int t = 0;
            if (!setting(l, 20, 400, t)) return false;
            song.tempo = t;
            return true;
        }
        if (k == "bars") return setting(l, 1, 1000, song.bars);
        if (k == "level") return setting(l, 1, 100, song.level);
        if (k == "meter") {
            size_t slash = l.words.size() == 2 ? l.words[1].find('/') : std::string::npos;
            int n = 0, d = 0;
            if (slash == std::string::npos || !parse_int(l.words[1].substr(0, slash), n) ||
                !parse_int(l.words[1].substr(slash + 1), d) || n < 1 || n > 32 ||
                (d != 2 && d != 4 && d != 8 && d != 16))
                return fail("'meter' needs a signature such as 4/4 or 6/8");
            song.beats_per_bar = n;
            song.beat_unit = d;
            return true;
        }
        return fail("'" + k + "' outside a track");
    }

    bool run(const std::string &text) {
        std::istringstream in(text);
        int number = 0;
        for (std::string raw; std::getline(in, raw);) {
            ++number;
            // A '#' starting a word begins a comment; inside a word it is a sharp.
            std::istringstream words(raw);
            Line l{number, {}};
            for (std::string w; words >> w && w[0] != '#';)
                l.words.push_back(w);
            if (!l.words.empty()) lines.push_back(l);
        }
        // Patterns first, so a track may play one written below it.
        std::vector<bool> in_pattern(lines.size(), false);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].words[0] != "pattern") continue;
            line_number = lines[i].number;
            if (lines[i].words.size() != 2) return fail("'pattern' needs a name");
            size_t close = block_end(i, lines.size());
            if (close >= lines.size())
                return fail("pattern '" + lines[i].words[1] + "' has no 'end'");
            if (!patterns.emplace(lines[i].words[1], Range{i + 1, close}).second)
                return fail("pattern '" + lines[i].words[1] + "' is written twice");
            // The opening line and the 'end' are marked too, so the next pass skips the whole
            // block.
            for (size_t j = i; j <= close; ++j)
                in_pattern[j] = true;
            i = close;
        }
        // The head, then the tracks, each up to the next track or pattern.
        std::vector<std::pair<std::string, Range>> tracks;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (in_pattern[i]) continue;
            line_number = lines[i].number;
            if (lines[i].words[0] == "track") {
                if (lines[i].words.size() < 2) return fail("'track' needs a name");
                std::string name = lines[i].words[1];
                for (size_t k = 2; k < lines[i].words.size(); ++k)
                    name += " " + lines[i].words[k];
                size_t j = i + 1;
                // A pattern ends the track above it, so lines after that pattern's 'end' count as
                // head lines until the next 'track'.
                while (j < lines.size() && !in_pattern[j] && lines[j].words[0] != "track")
                    ++j;
                tracks.push_back({name, Range{i + 1, j}});
                i = j - 1;
            } else if (!head_line(lines[i])) {
                return false;
            }
        }
        // 'bars' accepts 1 and up, so 0 means it was not given.
        if (song.bars == 0) {
            error = "the score gives no 'bars'";
            return false;
        }
        // Worked out once the whole head is read, since it needs both bars and meter. The tracks
        // are played after this because play stops at song.length.
        song.length = uint32_t(song.bars) * song.bar_ticks();
        for (auto &[name, range] : tracks) {
            Voice v;
            v.track.name = name;
            if (!play(v, range)) return false;
            // Scales by the level in percent, rounding to nearest: volume 101 at level 50 gives
            // (5050 + 50) / 100 = 51.
            v.track.volume = (v.track.volume * song.level + 50) / 100;
            if (v.pos > song.length) {
                error = "track '" + name + "' runs " + std::to_string(v.pos - song.length) +
                        " ticks past the song's " + std::to_string(song.bars) + " bars";
                return false;
            }
            song.tracks.push_back(v.track);
        }
        if (song.tracks.empty()) {
            error = "the score has no track";
            return false;
        }
        return true;
    }
};

} // namespace

// C4 is (4 + 1) * 12 + 0 = 60 and Bb3 is 4 * 12 + 11 - 1 = 58. Letters must be capitals, which
// keeps a small b free as the flat sign. Returns -1 for a word that is not a note or lies outside
// 0 to 127: G9 is 127, G#9 is refused.
int note_key(const std::string &name) {
    if (name.size() < 2) return -1;
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return -1;
    int semitone = steps[letter - 'A'];
    size_t i = 1;
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
        semitone += name[i] == '#' ? 1 : -1;
        ++i;
    }
    int octave = 0;
    if (i >= name.size() || !parse_int(name.substr(i), octave) || octave < -1 || octave > 9)
        return -1;
    int key = (octave + 1) * 12 + semitone;
    return key >= 0 && key <= 127 ? key : -1;
}

// Names are matched exactly; -1 tells key_of to try the word as a note.
int drum_key(const std::string &name) {
    static const std::map<std::string, int> kit = {
        {"kick", 36},   {"kick2", 35},    {"rim", 37},      {"snare", 38},     {"clap", 39},
        {"snare2", 40}, {"tomfloor", 41}, {"hat", 42},      {"tomlow", 45},    {"pedal", 44},
        {"ohat", 46},   {"tommid", 47},   {"tomhigh", 50},  {"crash", 49},     {"ride", 51},
        {"china", 52},  {"bell", 53},     {"tamb", 54},     {"splash", 55},    {"cowbell", 56},
        {"crash2", 57}, {"shaker", 70},   {"triangle", 81}, {"otriangle", 80}, {"chime", 84},
        {"woodhi", 76}, {"woodlo", 77},   {"conga", 63},    {"bongo", 60},     {"claves", 75},
    };
    auto found = kit.find(name);
    return found == kit.end() ? -1 : found->second;
}

// Adds up parts joined by '+', each a divisor of the whole note with an optional dot: 4.+8 is one
// and a half quarters plus half a quarter, so two quarters. Returns 0 for a bad length, which no
// valid one can equal.
uint32_t length_ticks(const std::string &text) {
    const uint32_t whole = 4 * ticks_per_quarter;
    uint32_t total = 0;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, '+');) {
        bool dotted = !part.empty() && part.back() == '.';
        if (dotted) part.pop_back();
        int n = 0;
        // A divisor that does not split the whole note evenly is refused, so no fraction of a tick
        // is lost and tracks stay aligned.
        if (!parse_int(part, n) || n < 1 || n > 64 || whole % uint32_t(n) != 0) return 0;
        uint32_t t = whole / uint32_t(n);
        if (dotted) {
            if (t % 2 != 0) return 0;
            t += t / 2;
        }
        total += t;
    }
    return total;
}

// Clears song and error first, so both can be reused. On failure song may hold part of the score.
bool parse_score(const std::string &text, Song &song, std::string &error) {
    song = Song{};
    error.clear();
    Parser p{song, error, {}, {}};
    return p.run(text);
}

} // namespace midigen
