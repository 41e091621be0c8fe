// Standard MIDI File writing: the bytes of a song, format 1.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/midigen/score.h"

namespace midigen {

// Appends a MIDI variable-length quantity (7 bits per byte, high bit = more).
// Values above 0x0FFFFFFF do not fit the format and are clamped to it.
void write_vlq(uint32_t value, std::vector<uint8_t> &out);

// One event of a track at an absolute tick. At the same tick, events sort by
// "order": set-up first, then note-offs, then note-ons, so a note repeated
// without a gap is released before it sounds again.
struct TimedEvent {
    uint32_t tick = 0;
    int order = 0;
    std::vector<uint8_t> bytes; // status byte and data, or FF type len data
};

// An "MTrk" chunk: the events sorted, each preceded by its delta time, closed
// by end-of-track at end_tick (or at the last event, if that comes later).
std::vector<uint8_t> track_chunk(std::vector<TimedEvent> events, uint32_t end_tick);

// The whole file: a tempo track, then one track per score track.
std::vector<uint8_t> smf_bytes(const Song &song);

} // namespace midigen
