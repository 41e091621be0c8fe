// Music: MIDI files checked before anything plays them, their events timed in
// output samples, the loop coming round without a gap, and the one synthesiser
// rendering them. Nothing here opens a sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/midi_sequence.h"
#include "platform/audio/music_synth.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using kit::MidiEvent;
using kit::MidiSequence;
using kit::music_rate;

// Appends the low n bytes of v, highest first, as MIDI files store numbers: 384 in two bytes
// becomes 0x01 0x80. Bits above those n bytes are dropped.
void be(Bytes &b, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// The id must have at least four characters; its terminating zero is not copied. The length counts
// the data alone, so a chunk takes eight bytes more than it says.
Bytes chunk(const char *id, const Bytes &data) {
    Bytes b(id, id + 4);
    be(b, uint32_t(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A whole file: the header, then each track's events (end-of-track included by
// the caller, so a test can leave it out).
Bytes smf(unsigned format, unsigned division, const std::vector<Bytes> &tracks) {
    // With its id and length the header takes 14 bytes: format at 8 and 9, track count at 10 and
    // 11, division at 12 and 13. The count follows the tracks given, so a test that wants a wrong
    // one patches byte 11 afterwards.
    Bytes h;
    be(h, format, 2);
    be(h, unsigned(tracks.size()), 2);
    be(h, division, 2);
    Bytes b = chunk("MThd", h);
    for (const Bytes &t : tracks) {
        Bytes c = chunk("MTrk", t);
        b.insert(b.end(), c.begin(), c.end());
    }
    return b;
}

// The leading 0x00 is a delta time of its own, so the track ends on the tick of whatever event
// came before.
const Bytes end_of_track = {0x00, 0xFF, 0x2F, 0x00};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Division 96, default tempo (half a second a quarter: 22050 samples): a program,
// a note from tick 96 to 192, end of track at tick 384 (88200 samples).
Bytes one_bar() {
    // Delta times carry seven bits a byte, the high bit meaning that more follow: 0x81 0x40 is 1 *
    // 128 + 64 = 192 ticks, which added to tick 192 makes 384.
    return smf(0, 96,
               {{0x00, 0xC0, 0x05,                // program 5 at 0
                 0x60, 0x90, 60, 100,             // note on at 96
                 0x60, 0x80, 60, 0,               // note off at 192
                 0x81, 0x40, 0xFF, 0x2F, 0x00}}); // end of track at 384
}

// For files that must be accepted. A refusal marks the test failed but lets it run on, because
// ASSERT cannot be used in a function that returns a value.
MidiSequence read(const Bytes &b) {
    MidiSequence s;
    EXPECT_TRUE(kit::read_midi_sequence(b.data(), b.size(), s));
    return s;
}

// The part of an event the tests compare. The second data byte is left out, so a velocity is not
// checked through it.
struct Timed {
    uint64_t sample;
    int status, data1;
};
std::vector<Timed> timed(const MidiSequence &s) {
    std::vector<Timed> out;
    for (const MidiEvent &e : s.events)
        out.push_back({e.sample, e.status, e.data1});
    return out;
}

bool operator==(const Timed &a, const Timed &b) {
    return a.sample == b.sample && a.status == b.status && a.data1 == b.data1;
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Timed.
// The stream is set back to decimal after the status, or the numbers that follow would print in
// hex.
void PrintTo(const Timed &t, std::ostream *os) {
    *os << "{" << t.sample << ", 0x" << std::hex << t.status << std::dec << ", " << t.data1 << "}";
}

// An empty path means there is no such file, or no folder was set at build time; callers then do
// without it or fall back on one_bar().
std::filesystem::path built_music(const char *name) {
#ifdef ZORUTEKA_AUDIO_DIR
    std::filesystem::path p = std::filesystem::path(ZORUTEKA_AUDIO_DIR) / name;
    if (std::filesystem::exists(p)) return p;
#endif
    (void)name;
    return {};
}

TEST(MidiSequence, EventsAreTimedInSamplesThroughTheTempoMap) {
    struct Case {
        const char *what;
        Bytes file;
        std::vector<Timed> events;
        // Where the last track ends, not where the last event lies: one_bar() falls silent at
        // 44100 but loops at 88200.
        uint64_t loop;
    };
    // In the SMPTE case the division's high byte 0xE7 is -25 and the low byte 0x28 is 40, so a
    // second has 1000 ticks whatever the tempo. 0x83 0x74 is 3 * 128 + 116 = 500 ticks, half a
    // second or 22050 samples.
    std::vector<Case> cases = {
        {"default tempo", one_bar(), {{0, 0xC0, 5}, {22050, 0x90, 60}, {44100, 0x80, 60}}, 88200},
        {"tempo track drives the other track; change at tick 192",
         smf(1, 96,
             {{0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,       // 250000 us at 0
               0x81, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // 1000000 us at 192
               0x00, 0xFF, 0x2F, 0x00},
              {0x60, 0x91, 64, 90,       // 96: 96 * 0.25/96 s
               0x81, 0x40, 0x91, 67, 90, // 288: 0.5 s + 1 s
               0x00, 0xFF, 0x2F, 0x00}}),
         {{11025, 0x91, 64}, {66150, 0x91, 67}},
         66150},
        {"running status, and velocity 0 kept for the synthesiser to release",
         smf(0, 96, {{0x00, 0x92, 60, 100, 0x00, 62, 100, 0x30, 60, 0, 0x30, 0xFF, 0x2F, 0x00}}),
         {{0, 0x92, 60}, {0, 0x92, 62}, {11025, 0x92, 60}},
         22050},
        {"SMPTE time: 25 frames of 40 ticks a second",
         smf(0, 0xE728, {{0x83, 0x74, 0xB0, 7, 100, 0x83, 0x74, 0xFF, 0x2F, 0x00}}),
         {{22050, 0xB0, 7}},
         44100},
        {"one tick keeps file order: track by track, then position",
         smf(1, 96,
             {{0x00, 0x90, 60, 1, 0x60, 0x80, 60, 0, 0x00, 0x90, 60, 2, 0x00, 0xFF, 0x2F, 0x00},
              {0x60, 0xE1, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0x00}}),
         {{0, 0x90, 60}, {22050, 0x80, 60}, {22050, 0x90, 60}, {22050, 0xE1, 0}},
         22050},
        {"a too short track still loops at its shortest",
         smf(0, 96, {{0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}}),
         {{0, 0x90, 60}},
         kit::shortest_loop_samples},
        {"other chunks are skipped; system-exclusive and text are not played",
         cat({Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, chunk("XFIH", {1, 2, 3}),
              chunk("MTrk", {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xFF, 0x01, 0x02, 'h', 'i',
                             0x60, 0xC3, 0x10, 0x00, 0xFF, 0x2F, 0x00})}),
         {{22050, 0xC3, 0x10}},
         22050},
    };
    for (const Case &c : cases) {
        MidiSequence s = read(c.file);
        // Tempo changes and ends of track shape the times but must not show up as events
        // themselves.
        EXPECT_EQ(timed(s), c.events) << c.what;
        EXPECT_EQ(s.loop_samples, c.loop) << c.what;
    }
}

TEST(MidiSequence, DamagedFilesAreTurnedAway) {
    Bytes good = one_bar();
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + long(n)); };
    auto changed = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    // The 14 bytes of the header, then the track's id and its length, four bytes each; the length
    // therefore lies at 18 to 21.
    const size_t track = 22; // first byte of the track's data in one_bar()
    struct Case {
        const char *what;
        Bytes file;
    };
    // Each file has one thing wrong, so that no other check can refuse it first. The last one
    // waits 0xFFFFFF7F, or 268435455 ticks; at 96 ticks to half a second that is some 388 hours.
    std::vector<Case> cases = {
        {"empty", {}},
        {"cut to its first 14 bytes", cut(14)},
        {"cut inside the track", cut(good.size() - 1)},
        {"not MThd", changed(0, 'X')},
        {"header length under 6", changed(7, 5)},
        {"header length past the end", changed(6, 0x40)},
        {"format 3", changed(9, 3)},
        {"format 0 with two tracks", changed(11, 2)},
        {"no tracks", changed(11, 0)},
        {"more tracks declared than present",
         [&] {
             // Format 1, because two tracks in format 0 would be refused for another reason.
             Bytes b = smf(1, 96, {end_of_track});
             b[11] = 2;
             return b;
         }()},
        {"time division 0",
         [&] {
             // Division 96 is stored as 0x00 0x60, so it is the second byte that has to be
             // cleared.
             Bytes b = changed(12, 0);
             b[13] = 0;
             return b;
         }()},
        {"SMPTE of 23 frames a second", smf(0, 0xE928, {end_of_track})},
        {"track length past the end", changed(21, uint8_t(good[21] + 1))},
        {"track length 4 GB",
         [&] {
             Bytes b = good;
             // A bounds check that added this length to the offset in 32 bits would wrap: 22 +
             // 0xFFFFFFFF gives 21, which looks well inside the file.
             b[18] = b[19] = b[20] = b[21] = 0xFF;
             return b;
         }()},
        {"no end of track", smf(0, 96, {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}})},
        {"end of track replaced by a text event", changed(good.size() - 2, 0x01)},
        {"a five-byte delta time", smf(0, 96, {{0x80, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00}})},
        {"delta time running off the track", smf(0, 96, {{0x81, 0x81}})},
        {"data without a status to repeat", changed(track + 1, 0x05)},
        {"status byte inside a message", changed(track + 5, 0x90)},
        {"status 0xF4", changed(track + 1, 0xF4)},
        {"meta event longer than its track", smf(0, 96, {{0x00, 0xFF, 0x01, 0x40, 'a', 'b'}})},
        {"system-exclusive longer than its track",
         smf(0, 96, {{0x00, 0xF0, 0x7F, 1, 2, 3, 0x00, 0xFF, 0x2F, 0x00}})},
        {"tempo of two bytes", smf(0, 96, {cat({{0x00, 0xFF, 0x51, 0x02, 1, 2}, end_of_track})})},
        {"tempo 0", smf(0, 96, {cat({{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, end_of_track})})},
        {"longer than an hour", smf(0, 96, {{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}})},
    };
    for (const Case &c : cases) {
        MidiSequence s;
        // Set beforehand so that the zero expected below can only come from the reader, which must
        // leave an empty sequence when it refuses a file.
        s.loop_samples = 1;
        EXPECT_FALSE(kit::read_midi_sequence(c.file.data(), c.file.size(), s)) << c.what;
        EXPECT_TRUE(s.events.empty() && s.loop_samples == 0) << c.what;
    }
}

// A sink that writes down what the synthesiser would be told, frame by frame.
struct Recorder {
    // The offsets handed to the sink count from the start of the current buffer; play() moves this
    // on after each one, which turns them into absolute frames.
    uint64_t base = 0; // absolute frame of this buffer's first frame
    uint64_t rendered = 0;
    bool gap = false;
    std::vector<Timed> events;
    std::vector<uint64_t> wraps;
    void event(int offset, const MidiEvent &e) {
        events.push_back({base + uint64_t(offset), e.status, e.data1});
    }
    void render(int offset, int count) {
        // Each stretch must begin exactly where the last one stopped, so an overlap sets the flag
        // as well as a hole.
        if (base + uint64_t(offset) != rendered) gap = true;
        rendered += uint64_t(count);
    }
    void wrap(int offset) { wraps.push_back(base + uint64_t(offset)); }
};

// Plays `music` in buffers of `buffer` frames until `frames` have been rendered.
Recorder play(const MidiSequence &music, int buffer, uint64_t frames, bool loop = true) {
    Recorder r;
    kit::MusicCursor cursor;
    // Whole buffers only, so a little more than asked is played: 181400 frames in buffers of 1024
    // take 178 of them, 182272 frames. The cursor carries the position from one buffer to the
    // next.
    while (r.base < frames) {
        kit::advance_music(music, cursor, buffer, r, loop);
        r.base += uint64_t(buffer);
    }
    return r;
}

TEST(MusicLoop, TheSecondLoopStartsAtTheTrackLengthExactly) {
    std::vector<std::pair<std::string, Bytes>> musics = {{"one bar", one_bar()}};
    for (const char *name : {"title.mid", "fil.mid", "end.mid"})
        if (std::filesystem::path p = built_music(name); !p.empty())
            musics.push_back({name, read_bytes(p)});
    for (const auto &[name, bytes] : musics) {
        MidiSequence m = read(bytes);
        ASSERT_FALSE(m.events.empty()) << name;
        uint64_t loop = m.loop_samples;
        // For one bar of 88200 samples, 1000 puts the loop point 200 frames into a buffer, while 7
        // divides the length and puts it right on the border between two buffers.
        for (int buffer : {1024, 1000, 4096, 7}) {
            if (buffer == 7 && loop > 200000) continue; // the small buffer on the small file only
            // The extra 5000 frames carry the run past the second loop point without coming near a
            // third for one bar.
            Recorder r = play(m, buffer, 2 * loop + 5000);
            EXPECT_FALSE(r.gap) << name << " buffer " << buffer;
            EXPECT_EQ(r.rendered, r.base) << name;
            EXPECT_EQ(r.wraps, (std::vector<uint64_t>{loop, 2 * loop})) << name;
            // Every loop sends the same events, shifted by whole loops.
            size_t n = m.events.size();
            // More than two loops' worth is normal, since the third has begun: one bar has three
            // events, and its program change at 176400 is sent a seventh.
            ASSERT_GE(r.events.size(), 2 * n) << name;
            for (size_t i = 0; i < 2 * n; ++i) {
                const MidiEvent &e = m.events[i % n];
                // For one bar, event 4 is the note on of the second loop: 4 % 3 picks event 1 at
                // 22050, and 4 / 3 adds one loop of 88200, making 110250.
                ASSERT_EQ(r.events[i], (Timed{e.sample + (i / n) * loop, e.status, e.data1}))
                    << name << " buffer " << buffer << " event " << i;
            }
            // In words: the second loop's first note sounds exactly one track length
            // after the first loop's.
            size_t first_note =
                size_t(std::find_if(m.events.begin(), m.events.end(),
                                    [](const MidiEvent &e) {
                                        // The mask drops the channel. A note on with velocity 0 is
                                        // a release and does not count as a note.
                                        return (e.status & 0xF0) == 0x90 && e.data2 > 0;
                                    }) -
                       m.events.begin());
            ASSERT_LT(first_note, n) << name;
            EXPECT_EQ(r.events[n + first_note].sample, loop + m.events[first_note].sample) << name;
        }
    }
}

TEST(MusicLoop, PlayedOnceItSendsNothingAfterItsEnd) {
    MidiSequence m = read(one_bar());
    Recorder r = play(m, 1024, 3 * m.loop_samples, false);
    EXPECT_FALSE(r.gap);
    // The buffers after the end are still rendered in full, so the sink goes on getting frames
    // although no event comes with them.
    EXPECT_EQ(r.rendered, r.base);
    EXPECT_TRUE(r.wraps.empty());
    EXPECT_EQ(r.events.size(), m.events.size());
}

// Files damaged at random, as a bad download or disk would: whatever is accepted
// plays as a music of sane length, and every buffer of it ends.
TEST(MidiSequence, RandomlyDamagedFilesNeverRunAway) {
    std::filesystem::path title = built_music("title.mid");
    Bytes good = title.empty() ? one_bar() : read_bytes(title);
    // A fixed seed, so that a failure comes back on the next run with the same library.
    std::mt19937 random(12);
    int accepted = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        Bytes b = good;
        if (trial % 3 == 0) {
            // The new size is at most one byte short of the whole, so every third trial really
            // loses something, down to an empty file.
            b.resize(std::uniform_int_distribution<size_t>(0, b.size() - 1)(random));
        } else {
            int changes = 1 + trial % 8;
            for (int i = 0; i < changes; ++i)
                b[std::uniform_int_distribution<size_t>(0, b.size() - 1)(random)] =
                    uint8_t(random());
        }
        MidiSequence s;
        // Refusing a damaged file is a good outcome; only accepted ones have to keep the rules
        // below.
        if (!kit::read_midi_sequence(b.data(), b.size(), s)) continue;
        ++accepted;
        ASSERT_GE(s.loop_samples, kit::shortest_loop_samples);
        ASSERT_LE(s.loop_samples, kit::longest_music_samples);
        for (size_t i = 0; i < s.events.size(); ++i) {
            const MidiEvent &e = s.events[i];
            // Only channel messages may reach the synthesiser, and their data bytes never have the
            // high bit set.
            ASSERT_TRUE(e.status >= 0x80 && e.status < 0xF0 && e.data1 < 0x80 && e.data2 < 0x80);
            // Equal is allowed: an event may share its tick with the end of the track.
            ASSERT_LE(e.sample, s.loop_samples);
            if (i) {
                ASSERT_LE(s.events[i - 1].sample, e.sample);
            }
        }
        Recorder r = play(s, 1024, 3 * 1024);
        ASSERT_FALSE(r.gap);
        ASSERT_EQ(r.rendered, r.base);
    }
    EXPECT_GT(accepted, 0); // some damage (a changed note) leaves a playable file
}

TEST(MidiSequence, DamagedMusicLoadsAsMinusOneAndTheGameGoesOnSilent) {
    GameFolder folder;
    headless_enable();
    ASSERT_EQ(kit_init(), 0);
    Bytes good = one_bar();
    write_bytes(folder.data() / "protect" / "title.mid", Bytes(good.begin(), good.begin() + 14));
    write_bytes(folder.data() / "protect" / "fil.mid", good);
    MusicHandle cut = load_music("プログラム\\protect\\title.mid");
    // An undamaged file loaded the same way shows that the -1 above comes from the damage and not
    // from the set-up.
    MusicHandle whole = load_music("プログラム\\protect\\fil.mid");
    EXPECT_EQ(cut, -1);
    EXPECT_GE(whole, 0);
    // The game may pass the failed handle straight on; the call reports -1 and starts nothing.
    EXPECT_EQ(play_music(cut, 3), -1);
    EXPECT_EQ(headless_music_playing(), -1);
    kit_end();
}

// The synthesiser itself, with the system's soundfont, rendered into memory.
TEST(MusicSynth, RendersTheMusicAskedForAndSilenceWhenStopped) {
    const char *font = kit::system_soundfont();
    if (!font) GTEST_SKIP() << "no General MIDI soundfont on this machine";
    ASSERT_TRUE(kit::music_synth_open(font));
    MidiSequence m = read(one_bar());
    std::vector<int16_t> buffer(2 * 1024);
    auto loudest = [&](int buffers) {
        int peak = 0;
        for (int i = 0; i < buffers; ++i) {
            // Any sample the renderer failed to overwrite would show up as a peak of 12345.
            std::fill(buffer.begin(), buffer.end(), int16_t(12345)); // replaced, not mixed
            kit::music_synth_render(buffer.data(), 1024);
            for (int16_t v : buffer)
                peak = std::max(peak, std::abs(int(v)));
        }
        return peak;
    };
    EXPECT_EQ(loudest(4), 0); // nothing asked for yet
    kit::music_synth_play(&m);
    // 20 buffers are 20480 frames, which stops short of the note. The next 30 run to frame 51200
    // and so take in the whole of it, from 22050 to 44100.
    EXPECT_LE(loudest(20), 2);   // the note starts at 22050 (the synthesiser dithers)
    EXPECT_GT(loudest(30), 300); // and sounds
    kit::music_synth_play(nullptr);
    // Exactly zero from the first buffer on: neither a ringing note nor dither is left after the
    // stop.
    EXPECT_EQ(loudest(4), 0);
    kit::music_synth_close();
    EXPECT_FALSE(kit::music_synth_is_open());
}

} // namespace
