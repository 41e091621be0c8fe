// Music scores: the readable note tables from which the game's MIDI music is made.
//
// A score is a list of lines; a word starting with '#' begins a comment. The
// head of the file gives
//   title TEXT        the song's name (written into the first track)
//   tempo 132         quarter notes per minute
//   meter 4/4         beats per bar / beat unit
//   bars 32           the song's length; every track ends there (the loop point)
//   level 80          percent applied to every track's volume: the song's
//                     loudness beside the game's other music and sounds
// Patterns, written anywhere outside a track, are named pieces of music that
// tracks "play", optionally transposed by semitones:
//   pattern riff        ... music lines ...   end
// A track starts with "track NAME" and runs until the next track or pattern:
//   channel 1..16       (10 is the General MIDI drum kit)
//   program 1..128      General MIDI instrument, numbered as in the GM list
//   volume / pan / reverb / chorus 0..127
//   gate 95             percent of each note's length that it is held
//   stress 10           velocity added on each bar's first beat (half of it
//                       taken off notes between the beats)
//   transpose -12       semitones added to the following notes (not drums)
//   repeat 2 ... end    plays the enclosed lines again
//   play riff [+5]      plays a pattern, transposed
//   music lines
// Music words, separated by spaces:
//   C5:4  F#4:8.  Bb3:2+8   a note (C4 is middle C) with its length: 1 whole,
//                           2 half, 4 quarter, 8, 16, 32, triplets 3 6 12 24;
//                           "." dots it, "+" ties lengths. A word without a
//                           length keeps the last one.
//   r:4                     a rest
//   [C4 E4 G4]:2            a chord
//   kick snare hat ...      drum names (see drum_key) in place of notes
//   C5:4>                   an accent (louder)
//   v96                     velocity of the following notes
//   |                       bar line: checked to fall on a bar boundary
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace midigen {

constexpr int ticks_per_quarter = 480;

struct Note {
    uint32_t start = 0;
    uint32_t length = 0; // sounding ticks (the gate applied)
    int key = 60;
    int velocity = 90;
};

struct Track {
    std::string name;
    int channel = 0; // 0..15
    int program = 0; // 0..127
    int volume = 100, pan = 64, reverb = 40, chorus = 0;
    std::vector<Note> notes;
};

struct Song {
    std::string title;
    double tempo = 120.0;
    int beats_per_bar = 4, beat_unit = 4;
    int bars = 0;
    int level = 100;     // percent of every track's volume
    uint32_t length = 0; // ticks: where every track ends and the loop begins again
    std::vector<Track> tracks;
    uint32_t bar_ticks() const {
        return uint32_t(beats_per_bar * ticks_per_quarter * 4 / beat_unit);
    }
    double seconds() const { return length / double(ticks_per_quarter) * 60.0 / tempo; }
};

// MIDI key of a note name ("C4" = 60, "F#3", "Bb5"), -1 if it is none.
int note_key(const std::string &name);
// General MIDI drum key of a drum name ("kick" = 36), -1 if it is none.
int drum_key(const std::string &name);
// Ticks of a length such as "4", "8.", "2+8", "12"; 0 if malformed.
uint32_t length_ticks(const std::string &text);

// Parses a score. On failure returns false and sets error to "line N: what".
bool parse_score(const std::string &text, Song &song, std::string &error);

} // namespace midigen
