// The sound and music tools: recipe and score parsing, synthesis, WAV and MIDI writing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/midigen/score.h"
#include "tools/midigen/smf.h"
#include "tools/soundgen/recipe.h"
#include "tools/soundgen/synth.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- sound recipes -----------------------------------------------------------

TEST(SoundRecipe, NoteNamesAreEqualTemperedFromA440) {
    // Each semitone is a factor of the twelfth root of 2. C4 lies nine below A4, so it is 440 /
    // 2^(9/12) = 261.6256. C#4 and Db4 name the same pitch, and a bare number is taken as hertz.
    struct Case {
        const char *text;
        double hz;
    } cases[] = {{"A4", 440.0},     {"A5", 880.0},     {"C4", 261.6256}, {"C#4", 277.1826},
                 {"Db4", 277.1826}, {"Bb3", 233.0819}, {"E6", 1318.51},  {"123.5", 123.5}};
    for (const Case &c : cases) {
        double hz = 0;
        ASSERT_TRUE(soundgen::parse_frequency(c.text, hz)) << c.text;
        EXPECT_NEAR(hz, c.hz, 0.01) << c.text;
    }
    // These cover a letter outside A to G, a missing octave, text left over after a valid note,
    // and text before a number. A10 fails because the octave is a single digit.
    for (const char *bad : {"", "H4", "C", "C#", "A4x", "A10", "x440"}) {
        double hz = 0;
        EXPECT_FALSE(soundgen::parse_frequency(bad, hz)) << bad;
    }
}

TEST(SoundRecipe, ReadsTheSoundAndEveryVoiceSetting) {
    // The recipe has a comment on a line of its own and one behind values, and indented lines.
    // Settings before the first voice belong to the whole sound, those after it to the voice above
    // them.
    const char *text = R"(# a test sound
length 0.5
peak 0.6
echo 0.1 0.25   # echo
fadeout 0.05
voice
  wave square
  at 0.02
  dur 0.2
  freq 880 A4
  level 0.7
  adsr 0.01 0.05 0.4 0.1
  partials 1:1 2:0.5
  vibrato 6 0.3
  duty 0.25
  lowpass 3000 800
  highpass 100
  seed 9
voice
  wave noise
)";
    soundgen::Recipe r;
    std::string error;
    ASSERT_TRUE(soundgen::parse_recipe(text, r, error)) << error;
    EXPECT_DOUBLE_EQ(r.length, 0.5);
    EXPECT_DOUBLE_EQ(r.peak, 0.6);
    EXPECT_DOUBLE_EQ(r.echo_delay, 0.1);
    EXPECT_DOUBLE_EQ(r.echo_feedback, 0.25);
    EXPECT_DOUBLE_EQ(r.fadeout, 0.05);
    ASSERT_EQ(r.voices.size(), 2u);
    const soundgen::Voice &v = r.voices[0];
    EXPECT_EQ(v.wave, soundgen::Wave::square);
    EXPECT_DOUBLE_EQ(v.at, 0.02);
    EXPECT_DOUBLE_EQ(v.dur, 0.2);
    // Two values make a glide from the first frequency to the second, and a number and a note name
    // can be mixed: 880 falls to A4, which is 440.
    EXPECT_DOUBLE_EQ(v.freq, 880.0);
    EXPECT_DOUBLE_EQ(v.freq_end, 440.0);
    EXPECT_DOUBLE_EQ(v.level, 0.7);
    // The four adsr values go in this order; the third is a level, the other three are times in
    // seconds.
    EXPECT_DOUBLE_EQ(v.attack, 0.01);
    EXPECT_DOUBLE_EQ(v.decay, 0.05);
    EXPECT_DOUBLE_EQ(v.sustain, 0.4);
    EXPECT_DOUBLE_EQ(v.release, 0.1);
    // Each partial is written ratio:amp, so 2:0.5 is twice the base frequency at half strength.
    ASSERT_EQ(v.partials.size(), 2u);
    EXPECT_DOUBLE_EQ(v.partials[1].ratio, 2.0);
    EXPECT_DOUBLE_EQ(v.partials[1].amp, 0.5);
    EXPECT_DOUBLE_EQ(v.vibrato_rate, 6.0);
    EXPECT_DOUBLE_EQ(v.vibrato_depth, 0.3);
    EXPECT_DOUBLE_EQ(v.duty, 0.25);
    EXPECT_DOUBLE_EQ(v.lowpass, 3000.0);
    EXPECT_DOUBLE_EQ(v.lowpass_end, 800.0);
    EXPECT_DOUBLE_EQ(v.highpass, 100.0);
    // The end frequency is optional. When only one value is given it stays 0, while the lowpass
    // above has both.
    EXPECT_DOUBLE_EQ(v.highpass_end, 0.0);
    EXPECT_EQ(v.seed, 9u);
    // A new voice starts from the defaults, not from the previous voice.
    EXPECT_EQ(r.voices[1].wave, soundgen::Wave::noise);
    EXPECT_DOUBLE_EQ(r.voices[1].level, 1.0);
    EXPECT_TRUE(r.voices[1].partials.empty());
}

// The first value of notes is the length of one step, and *n makes an entry last n steps. C5 takes
// one step from 0.1, the rest two, so E5 starts at 0.1 + 3 * 0.1 = 0.4 and, three steps long, puts
// G5 at 0.7.
TEST(SoundRecipe, NotesSpreadCopiesOfTheVoiceOverTheMelody) {
    const char *text = "length 1\nvoice\n wave triangle\n at 0.1\n gate 0.5\n level 0.3\n"
                       " notes 0.1 C5 -*2 E5*3 G5\n";
    soundgen::Recipe r;
    std::string error;
    ASSERT_TRUE(soundgen::parse_recipe(text, r, error)) << error;
    // The rest makes no voice, and the voice that carries the melody is replaced by its copies and
    // not kept beside them.
    ASSERT_EQ(r.voices.size(), 3u);
    // The gate of 0.5 shortens only how long a note sounds, not when the next one starts: E5 has
    // three steps, 0.3 seconds, and is held for 0.15.
    const double at[] = {0.1, 0.4, 0.7}, dur[] = {0.05, 0.15, 0.05},
                 hz[] = {523.25, 659.26, 783.99};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r.voices[i].at, at[i], 1e-9) << i;
        EXPECT_NEAR(r.voices[i].dur, dur[i], 1e-9) << i;
        EXPECT_NEAR(r.voices[i].freq, hz[i], 0.01) << i;
        EXPECT_EQ(r.voices[i].wave, soundgen::Wave::triangle);
        EXPECT_DOUBLE_EQ(r.voices[i].level, 0.3);
    }
}

// The messages are compared word for word, with lines counted from 1. A missing length or voice is
// known only once the whole recipe has been read, so those two messages name no line.
TEST(SoundRecipe, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"length 1\nvolume 3\nvoice\n", "line 2: unknown keyword 'volume'"},
        {"length 1\nvoice\n wave organ\n", "line 3: unknown wave 'organ'"},
        {"length 1\nvoice\n freq 440\n dur x\n", "line 4: 'x' is not a number"},
        {"length 1\nvoice\n freq H4\n", "line 3: 'H4' is not a frequency or note"},
        {"length 1\nvoice\n adsr 0.1 0.1 0.5\n", "line 3: 'adsr' takes the wrong number of values"},
        {"length 1\nvoice\n level -1\n", "line 3: '-1' is out of range"},
        {"length 1\nvoice\n partials 1:1 2\n", "line 3: partial '2' needs ratio:amp"},
        {"length 1\nvoice\n notes 0.1 C5 Q5\n voice\n", "line 3: 'Q5' is not a frequency or note"},
        {"length 1\nvoice extra\n", "line 2: 'voice' takes no values"},
        {"voice\n freq 440\n", "the recipe gives no length"},
        {"length 1\n", "the recipe has no voice"},
    };
    // Each case gets a fresh recipe and message, so a message left from the case before cannot
    // pass for the expected one.
    for (const Case &c : cases) {
        soundgen::Recipe r;
        std::string error;
        EXPECT_FALSE(soundgen::parse_recipe(c.text, r, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SoundRecipe, RenderHasTheExactLengthAndPeakAndRepeatsItself) {
    soundgen::Recipe r;
    std::string error;
    ASSERT_TRUE(soundgen::parse_recipe("length 0.25\npeak 0.5\nvoice\n freq 440\n dur 0.1\n"
                                       "voice\n wave noise\n freq 20000\n seed 3\n level 0.2\n",
                                       r, error))
        << error;
    std::vector<int16_t> a = soundgen::render(r);
    // The sample count is the length times the rate, rounded to the nearest whole number: 0.25 *
    // 44100 gives 11025.
    EXPECT_EQ(a.size(), size_t(0.25 * 44100 + 0.5));
    int loudest = 0;
    // Widening to int comes before abs, so the lowest sample, -32768, has a positive counterpart
    // as well.
    for (int16_t s : a)
        loudest = std::max(loudest, std::abs(int(s)));
    // The peak is a share of full scale that the finished mix is brought to, whatever the levels
    // of its voices add up to. Half of 32767 is 16383.5, so the margin of 1 allows rounding either
    // way.
    EXPECT_NEAR(loudest, 0.5 * 32767, 1.0);
    EXPECT_EQ(soundgen::render(r), a); // the noise too is the same on every run
    // After the voices have ended (0.1 s held, 0.05 s release) the sound is silent.
    for (size_t i = size_t(0.16 * 44100); i < a.size(); ++i)
        ASSERT_EQ(a[i], 0) << i;
}

TEST(SoundRecipe, WavFileIsCanonical16BitMonoPcm) {
    // Three samples of two bytes follow the 44-byte header, so the file has 50 bytes.
    Bytes b = soundgen::wav_bytes({0, 1000, -1000}, 44100);
    ASSERT_EQ(b.size(), 44u + 6u);
    // WAV numbers have their lowest byte first. Putting them together by hand makes the check
    // independent of the byte order of the machine.
    auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The size field of RIFF leaves out the tag and itself, 8 bytes in all, so it reads 42 here.
    EXPECT_EQ(u32(4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u); // PCM
    EXPECT_EQ(u16(22), 1u); // mono
    EXPECT_EQ(u32(24), 44100u);
    // Bytes per second: 44100 samples of two bytes on one channel. The next field is the size of
    // one sample across all channels, 2.
    EXPECT_EQ(u32(28), 88200u);
    EXPECT_EQ(u16(32), 2u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(u32(40), 6u);
    // The helper returns an unsigned number, so the sign comes back only through the cast: 64536
    // turns into -1000.
    EXPECT_EQ(int16_t(u16(46)), 1000);
    EXPECT_EQ(int16_t(u16(48)), -1000);
}

// ---- MIDI writing ------------------------------------------------------------

TEST(MidiWriter, VariableLengthQuantities) {
    // Seven bits go into each byte, highest group first, and the top bit marks all but the last.
    // 0x80 is 1 * 128 + 0 and becomes 81 00. Four bytes hold 28 bits, so 0x0FFFFFFF is the largest
    // value that fits.
    struct Case {
        uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}, // does not fit: clamped
    };
    for (const Case &c : cases) {
        // The byte already in the buffer must stay in front, since the writer appends to a track
        // that is being built.
        Bytes out = {0xAA};
        midigen::write_vlq(c.value, out);
        Bytes expected = {0xAA};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(out, expected) << std::hex << c.value;
    }
}

TEST(MidiWriter, TrackEventsGetDeltaTimesInOrderAndEndAtTheLoopPoint) {
    // Given out of order: a note repeated without a gap at tick 480, where its
    // release must come before the new strike.
    std::vector<midigen::TimedEvent> events = {
        {480, 2, {0x90, 60, 100}}, {0, 2, {0x90, 60, 100}},  {480, 1, {0x80, 60, 64}},
        {200, 0, {0xB0, 7, 90}},   {600, 1, {0x80, 60, 64}},
    };
    // Events are sorted by tick and, within a tick, by their second number, so at 480 the release
    // with 1 precedes the strike with 2. Times are written as distances: 200 - 0 is 81 48, 480 -
    // 200 = 280 is 82 18, and 1920 - 600 = 1320 is 8A 28. The chunk's length of 27 counts these
    // and the events, not the 8 bytes of its head.
    Bytes chunk = midigen::track_chunk(events, 1920);
    // clang-format off
    Bytes expected = {'M', 'T', 'r', 'k', 0, 0, 0, 27,
                      0x00, 0x90, 60, 100,        // tick 0
                      0x81, 0x48, 0xB0, 7, 90,    // tick 200
                      0x82, 0x18, 0x80, 60, 64,   // tick 480: release first
                      0x00, 0x90, 60, 100,        // then strike again
                      0x78, 0x80, 60, 64,         // tick 600
                      0x8A, 0x28, 0xFF, 0x2F, 0}; // end of track at 1920
    // clang-format on
    EXPECT_EQ(chunk, expected);
    // An end before the last event moves to that event.
    Bytes late = midigen::track_chunk({{100, 0, {0xC0, 5}}}, 0);
    // The event at tick 100 is 0x64 from the start. The end asked for at 0 would need a negative
    // distance, so it follows at distance 0.
    EXPECT_EQ(late, (Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 7, 0x64, 0xC0, 5, 0x00, 0xFF, 0x2F, 0}));
}

// ---- scores ------------------------------------------------------------------

TEST(MusicScore, LengthsNotesAndDrums) {
    // A whole note is 1920 ticks and a length n is 1920 / n. A dot adds half, so 8. is 240 + 120,
    // and + adds two lengths. The result 0 stands for a mistake, such as 7, which does not divide
    // 1920 evenly, or a sum with one bad part.
    struct Length {
        const char *text;
        uint32_t ticks;
    } lengths[] = {{"1", 1920},  {"4", 480}, {"8.", 360}, {"2+8", 1200}, {"12", 160},
                   {"16.", 180}, {"7", 0},   {"x", 0},    {"", 0},       {"4+y", 0}};
    for (const Length &l : lengths)
        EXPECT_EQ(midigen::length_ticks(l.text), l.ticks) << l.text;
    // C4 is 60 and each octave is 12 keys, so C-1 is 0. G9 is 127, the highest MIDI key, and G#9
    // would be 128 and is refused. The letter has to be upper case.
    struct Key {
        const char *text;
        int key;
    } keys[] = {{"C4", 60},  {"A4", 69},  {"F#3", 54}, {"Bb5", 82}, {"C-1", 0},
                {"G9", 127}, {"G#9", -1}, {"H2", -1},  {"c4", -1},  {"C", -1}};
    for (const Key &k : keys)
        EXPECT_EQ(midigen::note_key(k.text), k.key) << k.text;
    // The names map to the General MIDI percussion keys. An unknown name gives -1, the same answer
    // note_key gives for a bad note.
    EXPECT_EQ(midigen::drum_key("kick"), 36);
    EXPECT_EQ(midigen::drum_key("snare"), 38);
    EXPECT_EQ(midigen::drum_key("hat"), 42);
    EXPECT_EQ(midigen::drum_key("guitar"), -1);
}

TEST(MusicScore, PatternsRepeatsChordsTranspositionAndVelocity) {
    // The score leans on carried values: E4 in the pattern and the first r take the length of the
    // item before them. Each bar of the lead has to add up to 1440 ticks, as the bar lines check:
    // 480 + 240 + 240 + 480 in the first.
    const char *text = R"(title Test song
tempo 120
meter 3/4
bars 4
level 80
pattern up
  C4:8 E4
end
track Lead
  channel 2
  program 81
  volume 90
  gate 50
  v80
  | C5:4 [E4 G4]:8 r r:4 |
  repeat 2
    play up
  end
  play up 2
  | D5:2.> |
track Beat
  channel 10
  kick:4 F#2 r |
)";
    midigen::Song song;
    std::string error;
    ASSERT_TRUE(midigen::parse_score(text, song, error)) << error;
    EXPECT_EQ(song.title, "Test song");
    EXPECT_EQ(song.beats_per_bar, 3);
    EXPECT_EQ(song.length, 4u * 1440u);
    // Four bars of three quarters are 12 beats, each half a second at tempo 120.
    EXPECT_NEAR(song.seconds(), 6.0, 1e-9);
    ASSERT_EQ(song.tracks.size(), 2u);
    const midigen::Track &lead = song.tracks[0];
    // Channels and programs are written from 1 in a score but stored from 0, as MIDI sends them.
    EXPECT_EQ(lead.channel, 1);
    EXPECT_EQ(lead.program, 80);
    EXPECT_EQ(lead.volume, 72); // 90 at the song's level of 80 percent
    // A gate of 50 halves the sounding length but leaves the starts alone: C5:4 sounds for 240
    // ticks and the chord still starts at 480. The pattern lasts 480 ticks, so two turns and the
    // play after them fill bar 2. That last play moves 60 and 64 up by 2, and the > sign adds 20
    // to the velocity of D5.
    struct Expect {
        uint32_t start, length;
        int key, velocity;
    } notes[] = {
        {0, 240, 72, 80},     {480, 120, 64, 80},  {480, 120, 67, 80},  // bar 1
        {1440, 120, 60, 80},  {1680, 120, 64, 80}, {1920, 120, 60, 80}, // bar 2: repeat
        {2160, 120, 64, 80},  {2400, 120, 62, 80}, {2640, 120, 66, 80}, // transposed
        {2880, 720, 74, 100},                                           // accented
    };
    ASSERT_EQ(lead.notes.size(), std::size(notes));
    for (size_t i = 0; i < std::size(notes); ++i) {
        EXPECT_EQ(lead.notes[i].start, notes[i].start) << i;
        EXPECT_EQ(lead.notes[i].length, notes[i].length) << i;
        EXPECT_EQ(lead.notes[i].key, notes[i].key) << i;
        EXPECT_EQ(lead.notes[i].velocity, notes[i].velocity) << i;
    }
    const midigen::Track &beat = song.tracks[1];
    EXPECT_EQ(beat.channel, 9);
    // Only the kick and F#2 become notes. The rest adds none, and the track may stop long before
    // the song's four bars are over.
    ASSERT_EQ(beat.notes.size(), 2u);
    EXPECT_EQ(beat.notes[0].key, 36);
    EXPECT_EQ(beat.notes[1].key, 42); // a note name on the drum channel is its key
}

// Stress 10 adds 10 at the start of a bar, leaves the other beats alone and takes off half as much
// between beats. C4 gets 90, D4 on beat two 80, E4 half a beat later 75. G4 would reach 120 + 10 +
// 20 = 150 and is held at 127, the MIDI maximum.
TEST(MusicScore, StressLeansOnTheBarAndLightensTheOffBeats) {
    midigen::Song song;
    std::string error;
    ASSERT_TRUE(midigen::parse_score("bars 2\ntrack A\n stress 10\n v80\n"
                                     " C4:4 D4:8 E4 F4:2 | v120 G4:1>\n",
                                     song, error))
        << error;
    std::vector<int> velocities;
    for (const midigen::Note &n : song.tracks[0].notes)
        velocities.push_back(n.velocity);
    EXPECT_EQ(velocities, (std::vector<int>{90, 80, 75, 80, 127}));
}

TEST(MusicScore, MistakesAreReported) {
    const std::string head = "tempo 100\nbars 1\n";
    // The nested repeats test two separate limits. Five levels of 64 would play the note over a
    // billion times, but the parser stops once the track passes the end: two bars less the one
    // allowed are the 1920 ticks reported. With only v80 inside, no time passes and that check
    // never applies, so a limit on the steps themselves has to end it.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {head + "track A\n C4:4 | C4\n", "line 4: bar line 480 ticks past a bar's start"},
        {head + "track A\n C4:1 C4:4\n", "track 'A' runs 480 ticks past the song's 1 bars"},
        {head + "track A\n repeat 64\n repeat 64\n repeat 64\n repeat 64\n repeat 64\n C4:1\n"
                " end\n end\n end\n end\n end\n",
         "track 'A' runs 1920 ticks past the song's 1 bars"},
        {head + "track A\n repeat 64\n repeat 64\n repeat 64\n repeat 64\n v80\n"
                " end\n end\n end\n end\n",
         "line 8: the score repeats itself too much"},
        {head + "track A\n play riff\n", "line 4: no pattern 'riff'"},
        {head + "track A\n repeat 2\n C4:4\n", "line 4: 'repeat' has no 'end'"},
        {head + "track A\n C4:4\n end\n", "line 5: 'end' without 'repeat'"},
        {head + "track A\n kick:4\n", "line 4: 'kick' is not a note"},
        {head + "track A\n channel 10\n guitar:4\n", "line 5: 'guitar' is not a drum or note"},
        {head + "track A\n C4:7\n", "line 4: '7' is not a length"},
        {head + "track A\n [C4 E4:4\n", "line 4: chord '[C4 E4' is not closed"},
        {head + "track A\n v0 C4\n", "line 4: velocity 'v0' must be 1 to 127"},
        {head + "track A\n program 0\n", "line 4: 'program' needs one number from 1 to 128"},
        {head + "track A\n tempo 90\n", "line 4: 'tempo' belongs at the head of the score"},
        {head + "pattern p\n play p\nend\ntrack A\n play p\n",
         "line 4: patterns play each other too deeply"},
        {head + "pattern p\nend\npattern p\nend\n", "line 5: pattern 'p' is written twice"},
        {"tempo 100\ntrack A\n C4:4\n", "the score gives no 'bars'"},
        {head, "the score has no track"},
        {"meter 5/3\n", "line 1: 'meter' needs a signature such as 4/4 or 6/8"},
    };
    // Each text must fail with exactly its message. An unclosed repeat is reported at the line
    // that opened it, while a track that is too long is reported by its name and without a line.
    for (const Case &c : cases) {
        midigen::Song song;
        std::string error;
        EXPECT_FALSE(midigen::parse_score(c.text, song, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(MidiWriter, SongFileHasATempoTrackAndEndsEveryTrackAtTheLoopPoint) {
    midigen::Song song;
    std::string error;
    ASSERT_TRUE(midigen::parse_score("tempo 150\nbars 2\ntrack A\n program 5\n C4:1 E4:2\n"
                                     "track B\n channel 10\n kick:4\n",
                                     song, error))
        << error;
    Bytes b = midigen::smf_bytes(song);
    ASSERT_GE(b.size(), 14u);
    // After the tag come the header length 6, format 1 for several tracks played together, the
    // track count 3 and 01 E0, which is 480 ticks to the quarter note.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 14),
              (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0xE0}));
    // Walk the chunks: three tracks, each closed by end-of-track after the
    // same total of delta times (two bars of 4/4).
    size_t at = 14;
    int chunks = 0;
    while (at + 8 <= b.size()) {
        ASSERT_EQ(std::string(b.begin() + long(at), b.begin() + long(at) + 4), "MTrk");
        // Chunk sizes have their highest byte first, the opposite of WAV. The check below keeps
        // the walk inside the buffer before any event is read.
        size_t len =
            size_t(b[at + 4]) << 24 | size_t(b[at + 5]) << 16 | size_t(b[at + 6]) << 8 | b[at + 7];
        size_t p = at + 8, end = p + len;
        ASSERT_LE(end, b.size());
        uint32_t tick = 0;
        bool ended = false;
        while (p < end) {
            uint32_t delta = 0;
            // This undoes write_vlq: each byte adds seven bits, and the loop ends after the first
            // byte with a clear top bit. The index moves on within the condition, so it then
            // points at the status byte.
            do
                delta = delta << 7 | (b[p] & 0x7F);
            while (b[p++] & 0x80);
            tick += delta;
            uint8_t status = b[p++];
            if (status == 0xFF) {
                // Events that begin with FF carry a type, a length and that many bytes. One byte
                // is read for the length, which is enough below 128.
                uint8_t type = b[p++];
                uint8_t mlen = b[p++];
                if (type == 0x51) {
                    // The tempo is stored as microseconds per quarter note in three bytes:
                    // 60000000 / 150 = 400000.
                    EXPECT_EQ(b[p] << 16 | b[p + 1] << 8 | b[p + 2], 400000);
                }
                // Each FF event sets this anew, so it is true at the end only if the last of them
                // was the end-of-track mark.
                ended = type == 0x2F;
                p += mlen;
            } else {
                // A program change has one data byte; the notes and controls met here have two.
                // The walk counts on each event carrying its own status byte.
                p += (status & 0xF0) == 0xC0 ? 1 : 2;
            }
        }
        EXPECT_TRUE(ended);
        // Two bars of 4 * 480 ticks. The notes of track A end at 2880 and the kick at 480, so the
        // rest of the time has to come from the distance before the end mark, or a loop would
        // start some tracks early.
        EXPECT_EQ(tick, 3840u);
        at = end;
        ++chunks;
    }
    // The last chunk must end exactly where the file does, and the count has to agree with the 3
    // in the header: the tempo track, A and B.
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(chunks, 3);
}

} // namespace
