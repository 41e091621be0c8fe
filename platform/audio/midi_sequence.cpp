// Standard MIDI File reading for the music player: every byte is checked against
// the chunk it belongs to before it is used, so a damaged file is turned away here
// and never reaches the synthesiser.
#include "platform/audio/midi_sequence.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

using Wide = unsigned __int128; // tick arithmetic that cannot overflow (2^60 ticks * 2^40)

constexpr uint32_t default_tempo = 500000; // microseconds per quarter note

struct TickEvent {
    uint64_t tick = 0;
    uint32_t order = 0; // position in the file, to keep file order at one tick
    MidiEvent event;
};

struct TempoChange {
    uint64_t tick = 0;
    uint32_t order = 0;
    uint32_t tempo = 0;
};

uint32_t be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
unsigned be16(const uint8_t *p) {
    return unsigned(p[0]) << 8 | p[1];
}

// A variable-length quantity at p[at], at most 4 bytes and inside [0, len).
bool read_vlq(const uint8_t *p, size_t len, size_t &at, uint32_t &value) {
    value = 0;
    for (int n = 0; n < 4; ++n) {
        if (at >= len) return false;
        uint8_t b = p[at++];
        value = value << 7 | (b & 0x7Fu);
        if (!(b & 0x80)) return true;
    }
    return false;
}

struct Reader {
    std::vector<TickEvent> events;
    std::vector<TempoChange> tempos;
    uint64_t end_tick = 0;
    uint32_t order = 0;

    // One "MTrk" chunk's data: events until end-of-track.
    bool track(const uint8_t *p, size_t len) {
        uint64_t tick = 0;
        uint8_t running = 0;
        size_t at = 0;
        while (at < len) {
            uint32_t delta = 0;
            if (!read_vlq(p, len, at, delta) || at >= len) return false;
            tick += delta;
            uint8_t status = p[at];
            if (status & 0x80)
                ++at;
            else if (running)
                status = running;
            else
                return false;
            if (status < 0xF0) {
                running = status;
                size_t data = (status & 0xE0) == 0xC0 ? 1 : 2; // program change, channel pressure
                if (len - at < data) return false;
                uint8_t d1 = p[at], d2 = data == 2 ? p[at + 1] : 0;
                if ((d1 | d2) & 0x80) return false;
                at += data;
                events.push_back({tick, order++, {0, status, d1, d2}});
                continue;
            }
            running = 0; // system-exclusive and meta events cancel running status
            if (status == 0xFF) {
                if (at >= len) return false;
                uint8_t type = p[at++];
                uint32_t size = 0;
                if (!read_vlq(p, len, at, size) || size > len - at) return false;
                if (type == 0x2F) { // end of track: whatever follows in the chunk is not played
                    end_tick = std::max(end_tick, tick);
                    return true;
                }
                if (type == 0x51) {
                    if (size != 3) return false;
                    uint32_t tempo = uint32_t(p[at]) << 16 | uint32_t(p[at + 1]) << 8 | p[at + 2];
                    if (tempo == 0) return false;
                    tempos.push_back({tick, order++, tempo});
                }
                at += size;
            } else if (status == 0xF0 || status == 0xF7) {
                uint32_t size = 0;
                if (!read_vlq(p, len, at, size) || size > len - at) return false;
                at += size;
            } else {
                return false;
            }
        }
        return false; // no end-of-track
    }
};

} // namespace

bool read_midi_sequence(const uint8_t *bytes, size_t size, MidiSequence &out) {
    out = MidiSequence{};
    if (!bytes || size < 14 || std::memcmp(bytes, "MThd", 4)) return false;
    uint32_t header_len = be32(bytes + 4);
    if (header_len < 6 || header_len > size - 8) return false;
    unsigned format = be16(bytes + 8), tracks = be16(bytes + 10), division = be16(bytes + 12);
    if (format > 2 || tracks == 0 || (format == 0 && tracks != 1) || division == 0) return false;
    // Ticks per quarter note, or (top bit set) frames per second and ticks per frame.
    uint64_t smpte_den = 0; // ticks per 100 seconds
    if (division & 0x8000) {
        int fps = -int(int8_t(division >> 8));
        unsigned per_frame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || per_frame == 0) return false;
        smpte_den = uint64_t(fps == 29 ? 2997 : fps * 100) * per_frame;
    }

    Reader r;
    size_t at = 8 + size_t(header_len);
    for (unsigned found = 0; found < tracks;) {
        if (size - at < 8) return false;
        uint32_t len = be32(bytes + at + 4);
        if (len > size - at - 8) return false;
        if (!std::memcmp(bytes + at, "MTrk", 4)) {
            if (!r.track(bytes + at + 8, len)) return false;
            ++found;
        }
        at += 8 + size_t(len); // chunks of other kinds are skipped, as the format asks
    }

    // Ticks to samples: exact sums of tick * tempo, rounded once per event.
    std::sort(r.tempos.begin(), r.tempos.end(), [](const TempoChange &a, const TempoChange &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    auto samples_at = [&](uint64_t tick) -> Wide {
        if (smpte_den) return (Wide(tick) * music_rate * 100 + smpte_den / 2) / smpte_den;
        Wide micro_ticks = 0; // microseconds * ticks per quarter
        uint64_t from = 0;
        uint32_t tempo = default_tempo;
        for (const TempoChange &t : r.tempos) {
            if (t.tick >= tick) break;
            micro_ticks += Wide(t.tick - from) * tempo;
            from = t.tick;
            tempo = t.tempo;
        }
        micro_ticks += Wide(tick - from) * tempo;
        Wide den = Wide(division) * 1000000u;
        return (micro_ticks * music_rate + den / 2) / den;
    };

    Wide end = samples_at(r.end_tick);
    if (end > longest_music_samples) return false;
    std::sort(r.events.begin(), r.events.end(), [](const TickEvent &a, const TickEvent &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    out.events.reserve(r.events.size());
    // Events come in tick order, so the tempo map is walked once for all of them.
    Wide micro_ticks = 0;
    uint64_t from = 0;
    uint32_t tempo = default_tempo;
    size_t next_tempo = 0;
    for (const TickEvent &e : r.events) {
        Wide s;
        if (smpte_den) {
            s = samples_at(e.tick);
        } else {
            while (next_tempo < r.tempos.size() && r.tempos[next_tempo].tick < e.tick) {
                micro_ticks += Wide(r.tempos[next_tempo].tick - from) * tempo;
                from = r.tempos[next_tempo].tick;
                tempo = r.tempos[next_tempo++].tempo;
            }
            Wide den = Wide(division) * 1000000u;
            s = ((micro_ticks + Wide(e.tick - from) * tempo) * music_rate + den / 2) / den;
        }
        MidiEvent m = e.event;
        m.sample = uint64_t(s); // no later than the end, which is within an hour
        out.events.push_back(m);
    }
    out.loop_samples = std::max(uint64_t(end), shortest_loop_samples);
    return true;
}

} // namespace kit
