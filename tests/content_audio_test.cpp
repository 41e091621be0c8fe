// The game's built sounds and music: the files the build writes into the asset
// folder, read back as a player's machine would read them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "state/asset_files.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The built file, or an empty path when this build makes no content or it has
// not been made yet.
std::filesystem::path built(const std::string &name) {
#ifdef ZORUTEKA_AUDIO_DIR
    std::filesystem::path p = std::filesystem::path(ZORUTEKA_AUDIO_DIR) / name;
    if (std::filesystem::exists(p)) return p;
#endif
    (void)name;
    // Callers test for this empty path and skip, so a build without content does not count as a
    // failure.
    return {};
}

// There is no bounds check here: the caller must know that four bytes exist from `at`. Bytes 44 AC
// 00 00 give 0xAC44, or 44100. Each byte is widened before its shift, since shifting a promoted
// int by 24 could reach the sign bit.
uint32_t le32(const Bytes &b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
unsigned le16(const Bytes &b, size_t at) {
    return unsigned(b[at]) | unsigned(b[at + 1]) << 8;
}
// MIDI stores its numbers high byte first, the reverse of WAV, so 00 00 00 06 reads as 6.
uint32_t be32(const Bytes &b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

struct Wav {
    // Empty means the file was read to the end; otherwise the other fields hold only what was read
    // before the fault.
    std::string error;
    unsigned format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples; // interleaved
    double seconds() const {
        // Samples of all channels are counted together, so 88200 stereo samples at 44100 Hz last
        // one second. A header that was never read gives 0 instead of a division by zero.
        return channels && rate ? samples.size() / double(channels * rate) : 0;
    }
};

// Walks the RIFF chunks, so a file with extra chunks still reads.
Wav read_wav(const Bytes &b) {
    Wav w;
    // The size test comes first because the two strings are built from the first 12 bytes.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        w.error = "not a RIFF WAVE file";
        return w;
    }
    bool have_fmt = false, have_data = false;
    // Eight bytes must remain for a chunk's id and length; a shorter tail is ignored.
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        size_t len = le32(b, at + 4), body = at + 8;
        if (body + len > b.size()) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        // Sixteen bytes are needed because the last field read, the bit depth, sits at offset 14.
        // Longer fmt chunks pass, their extra bytes skipped.
        if (id == "fmt " && len >= 16) {
            w.format = le16(b, body);
            w.channels = le16(b, body + 2);
            w.rate = le32(b, body + 4);
            w.bits = le16(b, body + 14);
            have_fmt = true;
        } else if (id == "data" && have_fmt && w.bits == 16) {
            // Samples are taken only once fmt has said they are 16 bits wide; data before it, or
            // of another depth, leaves have_data false and ends in an error. The bound drops an
            // odd last byte.
            for (size_t i = 0; i + 1 < len; i += 2)
                w.samples.push_back(int16_t(le16(b, body + i)));
            have_data = true;
        }
        // RIFF pads odd chunks to an even length without counting the pad byte: a body at 20 with
        // length 5 puts the next chunk at 26.
        at = body + len + (len & 1);
    }
    if (!have_fmt || !have_data) w.error = "no fmt or data chunk";
    return w;
}

struct SoundCase {
    const char *name;
    double min_seconds, max_seconds;
};

// How long each sound may be: the bounce sounds many times a second, the
// break with every block, and the clear and failure sounds hold their banners.
const SoundCase sound_cases[] = {
    {"hane.wav", 0.06, 0.09},     {"koukaonn01.wav", 0.3, 0.5}, {"koukaonn02.wav", 0.2, 1.0},
    {"koukaonn03.wav", 0.2, 1.0}, {"koukaonn04.wav", 0.2, 1.0}, {"koukaonn05.wav", 0.1, 0.15},
    {"kuria.wav", 2.0, 3.0},      {"game.wav", 1.8, 2.3},
};

// Comparing through std::string matches the text of the names, not their addresses.
const SoundCase *sound_case(const std::string &file) {
    for (const SoundCase &c : sound_cases)
        if (file == c.name) return &c;
    return nullptr;
}

TEST(ContentAudio, EverySoundIs16BitPcmOfItsLengthNeitherClippedNorSilent) {
    for (const AssetFile &f : asset_files) {
        if (f.kind != ASSET_KIND_SOUND) continue;
        SCOPED_TRACE(f.file);
        const SoundCase *found = sound_case(f.file);
        // A sound asset added without a row in sound_cases stops here, even when no sounds are
        // built, and before the pointer is followed.
        ASSERT_NE(found, nullptr) << "no length given for this sound";
        const SoundCase &c = *found;
        std::filesystem::path p = built(c.name);
        if (p.empty()) GTEST_SKIP() << "the game's sounds are not built";
        Wav w = read_wav(read_bytes(p));
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.format, 1u);
        EXPECT_EQ(w.bits, 16u);
        EXPECT_EQ(w.rate, 44100u);
        EXPECT_TRUE(w.channels == 1 || w.channels == 2);
        EXPECT_GE(w.seconds(), c.min_seconds);
        EXPECT_LE(w.seconds(), c.max_seconds);
        int loudest = 0;
        double power = 0;
        for (int16_t s : w.samples) {
            // Widened to int first, as the magnitude of -32768 does not fit in 16 bits.
            loudest = std::max(loudest, std::abs(int(s)));
            power += double(s) * s;
        }
        // With no samples the divisor is 1 and the result 0. The RMS catches what the peak misses:
        // one sample of 20000 among 44100 silent ones passes the peak test but has an RMS of only
        // about 95.
        double rms = std::sqrt(power / double(std::max<size_t>(1, w.samples.size())));
        EXPECT_LT(loudest, 32000) << "clipped";
        EXPECT_GT(loudest, 8000) << "too quiet";
        EXPECT_GT(rms, 500.0) << "too quiet";
        // It ends quietly, so stopping or restarting it makes no click.
        ASSERT_FALSE(w.samples.empty());
        EXPECT_LT(std::abs(int(w.samples.back())), 300);
        EXPECT_LT(std::abs(int(w.samples.front())), 3000);
    }
}

// ---- MIDI ------------------------------------------------------------------------

struct Midi {
    std::string error;
    unsigned format = 0, division = 0;
    std::vector<uint32_t> track_ends;    // tick of each track's end-of-track
    // Ordered by tick, which lets seconds() walk the changes in time order; a later event read for
    // the same tick replaces the earlier one.
    std::map<uint32_t, uint32_t> tempos; // tick -> microseconds per quarter
    std::set<int> channels_with_notes;
    std::set<int> channels_with_program;
    int notes = 0;
    int hanging = 0; // note-ons never released before the track ends
    std::vector<int> velocities;
    // Adds up the stretches between tempo changes, up to the longest track's end. With division
    // 480, end 1920 and a change to 1000000 at tick 960, the halves last 1 s and 2 s, so 3 s in
    // all.
    double seconds() const {
        uint32_t end = 0;
        for (uint32_t t : track_ends)
            end = std::max(end, t);
        double s = 0;
        // MIDI's default tempo, 120 quarters a minute, holds until the first tempo event.
        uint32_t tick = 0, tempo = 500000;
        for (auto [at, us] : tempos) {
            // A change at or after the end affects nothing, and stopping here keeps the unsigned
            // end - tick from wrapping.
            if (at >= end) break;
            s += (at - tick) * double(tempo) / division / 1e6;
            tick = at;
            tempo = us;
        }
        return s + (end - tick) * double(tempo) / division / 1e6;
    }
};

// A reader of its own, written from the file format rather than from our
// writer: running status, system exclusive and meta events all handled.
Midi read_midi(const Bytes &b) {
    Midi m;
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || be32(b, 4) != 6) {
        m.error = "no MThd header";
        return m;
    }
    m.format = unsigned(b[8] << 8 | b[9]);
    unsigned tracks = unsigned(b[10] << 8 | b[11]);
    m.division = unsigned(b[12] << 8 | b[13]);
    // A set top bit means SMPTE time rather than ticks per quarter, which seconds() could not
    // convert; a zero would be its divisor.
    if (m.format > 1 || m.division == 0 || (m.division & 0x8000)) {
        m.error = "unexpected format or division";
        return m;
    }
    size_t at = 14;
    for (unsigned t = 0; t < tracks; ++t) {
        if (at + 8 > b.size() ||
            std::string(b.begin() + long(at), b.begin() + long(at) + 4) != "MTrk") {
            m.error = "track chunk " + std::to_string(t) + " missing";
            return m;
        }
        size_t p = at + 8, end = p + be32(b, at + 4);
        if (end > b.size()) {
            m.error = "track chunk runs past the end";
            return m;
        }
        // Gives -1 at the end of the track, so a truncated event cannot read into the next chunk.
        auto byte = [&]() -> int { return p < end ? b[p++] : -1; };
        // Seven bits per byte, high bit set while more follow: 81 48 is 1 * 128 + 72 = 200. A
        // number still unfinished after four bytes counts as malformed.
        auto vlq = [&]() -> int64_t {
            int64_t v = 0;
            for (int i = 0; i < 4; ++i) {
                int c = byte();
                if (c < 0) return -1;
                v = v << 7 | (c & 0x7F);
                if (!(c & 0x80)) return v;
            }
            return -1;
        };
        uint32_t tick = 0;
        int status = 0;
        bool ended = false;
        std::map<int, int> sounding; // channel * 128 + key -> count
        while (p < end && !ended) {
            int64_t delta = vlq();
            // Each break in this loop leaves `ended` false, so bad events all surface as the
            // end-of-track error below.
            if (delta < 0) break;
            tick += uint32_t(delta);
            int c = byte();
            if (c < 0) break;
            if (c == 0xFF) {
                int type = byte();
                int64_t len = vlq();
                if (type < 0 || len < 0 || p + size_t(len) > end) break;
                if (type == 0x51 && len == 3)
                    m.tempos[tick] = uint32_t(b[p] << 16 | b[p + 1] << 8 | b[p + 2]);
                if (type == 0x2F) ended = true;
                // Skipping by length passes over meta types this reader does not know.
                p += size_t(len);
                continue;
            }
            if (c == 0xF0 || c == 0xF7) {
                int64_t len = vlq();
                if (len < 0 || p + size_t(len) > end) break;
                p += size_t(len);
                continue;
            }
            int d1;
            if (c & 0x80) {
                status = c;
                d1 = byte();
            } else {
                if (!status) break; // running status with nothing to run on
                // No status byte came, so the byte just read is already the first data byte and
                // the previous status applies again.
                d1 = c;
            }
            int kind = status & 0xF0, channel = status & 0x0F;
            // Program change and channel pressure carry one data byte; reading a second would
            // swallow the next event's delta.
            int d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : byte();
            if (d1 < 0 || d2 < 0 || d1 > 127 || d2 > 127) break;
            if (kind == 0xC0) m.channels_with_program.insert(channel + 1);
            if (kind == 0x90 && d2 > 0) {
                // A count, not a flag: a key struck twice needs two releases before it stops
                // hanging.
                ++sounding[channel * 128 + d1];
                ++m.notes;
                m.channels_with_notes.insert(channel + 1);
                m.velocities.push_back(d2);
            } else if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
                // A release without a matching note-on is ignored, so it cannot go negative and
                // hide a hanging note.
                if (sounding[channel * 128 + d1] > 0) --sounding[channel * 128 + d1];
            }
        }
        // The second test catches bytes left over after the end-of-track event.
        if (!ended || p != end) {
            m.error = "track " + std::to_string(t) + " does not close with end-of-track";
            return m;
        }
        for (auto [key, n] : sounding)
            m.hanging += n;
        m.track_ends.push_back(tick);
        at = end;
    }
    return m;
}

TEST(ContentAudio, EveryMusicIsAWholeLoopOfGeneralMidi) {
    for (const AssetFile &f : asset_files) {
        if (f.kind != ASSET_KIND_MUSIC) continue;
        SCOPED_TRACE(f.file);
        std::filesystem::path p = built(f.file);
        if (p.empty()) GTEST_SKIP() << "the game's music is not built";
        Midi m = read_midi(read_bytes(p));
        ASSERT_EQ(m.error, "");
        // A header announcing zero tracks reads without error, and front() below needs at least
        // one.
        ASSERT_FALSE(m.track_ends.empty());
        // Every track ends on the same tick: the loop point.
        for (uint32_t t : m.track_ends)
            EXPECT_EQ(t, m.track_ends.front());
        EXPECT_GE(m.seconds(), 30.0);
        EXPECT_LE(m.seconds(), 90.0);
        EXPECT_EQ(m.hanging, 0) << "notes still sounding at the loop point";
        // A band, not a lone line: drums on channel 10 and at least three
        // pitched parts, each with its instrument chosen.
        EXPECT_TRUE(m.channels_with_notes.count(10));
        EXPECT_GE(m.channels_with_notes.size(), 4u);
        for (int c : m.channels_with_notes) {
            if (c != 10) {
                EXPECT_TRUE(m.channels_with_program.count(c)) << "channel " << c;
            }
        }
        // Played, not typed: the velocities vary.
        std::set<int> distinct(m.velocities.begin(), m.velocities.end());
        EXPECT_GE(distinct.size(), 4u);
        EXPECT_GT(m.notes, 200);
    }
}

TEST(ContentAudio, StaffRollMusicDoesNotRestartDuringTheRoll) {
    // The roll climbs for 3481 frames and holds for 800 more, at 60 frames a second.
    std::filesystem::path p = built("end.mid");
    if (p.empty()) GTEST_SKIP() << "the game's music is not built";
    Midi m = read_midi(read_bytes(p));
    ASSERT_EQ(m.error, "");
    // The divisor is a double so the limit stays 71.35 seconds; whole-number division would lower
    // it to 71.
    EXPECT_GE(m.seconds(), 4281 / 60.0);
}

} // namespace
