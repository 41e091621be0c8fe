/*
 * Turns a Song into the bytes of a format 1 MIDI file. smf_bytes writes the header, then appends
 * one chunk for tempo and metre and one for each score track. A chunk begins as a list of
 * TimedEvent at absolute ticks, in whatever order they were pushed; track_chunk sorts the list and
 * only then turns the ticks into delta times. Song::length is handed to each chunk as its end,
 * which is what lets the tracks loop together.
 */
#include "tools/midigen/smf.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace midigen {

namespace {

// High byte first whatever the host's byte order, as MIDI chunk lengths require.
void put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

TimedEvent meta(uint32_t tick, uint8_t type, const std::vector<uint8_t> &data) {
    // Order 0 puts a meta event ahead of the note events at its tick.
    TimedEvent e{tick, 0, {0xFF, type}};
    write_vlq(uint32_t(data.size()), e.bytes);
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    return e;
}

TimedEvent text_meta(uint32_t tick, uint8_t type, const std::string &text) {
    return meta(tick, type, std::vector<uint8_t>(text.begin(), text.end()));
}

TimedEvent channel_event(uint32_t tick, int order, uint8_t status, int channel,
                         std::vector<uint8_t> data) {
    // Byte by byte: GCC 12 at -O3 takes an insert into this one-byte vector for a
    // copy past its end (-Warray-bounds).
    TimedEvent e{tick, order, {}};
    e.bytes.reserve(1 + data.size());
    // The channel fills the low four bits of the status, so it must be 0 to 15: 0x90 with channel
    // 9 gives 0x99.
    e.bytes.push_back(uint8_t(status | channel));
    for (uint8_t b : data)
        e.bytes.push_back(b);
    return e;
}

std::vector<uint8_t> tempo_track(const Song &song) {
    std::vector<TimedEvent> events;
    if (!song.title.empty()) events.push_back(text_meta(0, 0x03, song.title));
    // The file stores microseconds per quarter note in three bytes: tempo 132 gives 454545,
    // written 06 EF 91.
    uint32_t us = uint32_t(std::lround(60000000.0 / song.tempo));
    events.push_back(meta(0, 0x51, {uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}));
    // The beat unit is written as a power of two: 4 becomes 2 and 8 becomes 3.
    uint8_t unit_power = 0;
    while ((1 << unit_power) < song.beat_unit)
        ++unit_power;
    events.push_back(meta(0, 0x58, {uint8_t(song.beats_per_bar), unit_power, 24, 8}));
    return track_chunk(events, song.length);
}

std::vector<uint8_t> music_track(const Track &t, uint32_t end_tick) {
    const int c = t.channel;
    std::vector<TimedEvent> events;
    events.push_back(text_meta(0, 0x03, t.name));
    events.push_back(channel_event(0, 0, 0xB0, c, {121, 0})); // reset controllers
    events.push_back(channel_event(0, 0, 0xC0, c, {uint8_t(t.program)}));
    events.push_back(channel_event(0, 0, 0xB0, c, {7, uint8_t(t.volume)}));
    events.push_back(channel_event(0, 0, 0xB0, c, {10, uint8_t(t.pan)}));
    events.push_back(channel_event(0, 0, 0xB0, c, {91, uint8_t(t.reverb)}));
    events.push_back(channel_event(0, 0, 0xB0, c, {93, uint8_t(t.chorus)}));
    for (const Note &n : t.notes) {
        uint8_t key = uint8_t(n.key);
        // Nothing may sound past the loop point.
        uint32_t off = std::min(n.start + n.length, end_tick);
        events.push_back(channel_event(n.start, 2, 0x90, c, {key, uint8_t(n.velocity)}));
        events.push_back(channel_event(off, 1, 0x80, c, {key, 64}));
    }
    return track_chunk(events, end_tick);
}

} // namespace

void write_vlq(uint32_t value, std::vector<uint8_t> &out) {
    // The clamp leaves at most 28 bits, so four groups of seven are always enough.
    value = std::min<uint32_t>(value, 0x0FFFFFFF);
    uint8_t groups[4];
    int n = 0;
    // Tests after the first group, so that zero still yields one byte. Groups come out lowest
    // first and are written in reverse: 480 gives 0x60 then 3, written 83 60.
    do {
        groups[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.push_back(uint8_t(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

std::vector<uint8_t> track_chunk(std::vector<TimedEvent> events, uint32_t end_tick) {
    // Stable, so events equal in tick and order keep the order they were pushed in: the controller
    // reset stays ahead of the volume and pan that follow it.
    std::stable_sort(events.begin(), events.end(), [](const TimedEvent &a, const TimedEvent &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const TimedEvent &e : events) {
        // The sort guarantees e.tick is not below now, so the unsigned difference cannot wrap.
        write_vlq(e.tick - now, body);
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    write_vlq(std::max(end_tick, now) - now, body);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    // The length counts the body alone, without the eight bytes of name and length, so the body
    // has to be complete first.
    put32(chunk, uint32_t(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::vector<uint8_t> smf_bytes(const Song &song) {
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    // One more than the score's tracks, for the tempo track.
    uint16_t tracks = uint16_t(song.tracks.size() + 1);
    out.push_back(uint8_t(tracks >> 8));
    out.push_back(uint8_t(tracks));
    out.push_back(uint8_t(ticks_per_quarter >> 8));
    out.push_back(uint8_t(ticks_per_quarter));
    std::vector<uint8_t> chunk = tempo_track(song);
    out.insert(out.end(), chunk.begin(), chunk.end());
    for (const Track &t : song.tracks) {
        chunk = music_track(t, song.length);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

} // namespace midigen
