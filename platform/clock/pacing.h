// The pace of the main loop: 60 passes a second on the monotonic clock.
//
// Each pass is due at start + n / 60 s, worked out afresh from the start time and
// the pass count in whole nanoseconds, so no rounding piles up however long the
// game runs: 3600 passes take exactly 60 s. A pass that ends late is not waited
// for and the next ones come at once until the game is back on time; a game more
// than `pace_resync_passes` behind (a stall, a window dragged, a debugger) starts
// its pace again from now rather than rushing through the missed passes.
//
// The arithmetic is pure so that it can be driven by a made-up clock; the window
// (platform/clock/sdl_clock.cpp) feeds it the real clock and sleeps to the deadlines.
#pragma once

#include <cstdint>

namespace kit {

constexpr int64_t pace_passes_per_second = 60;
constexpr int64_t pace_ns_per_second = 1'000'000'000;
constexpr int64_t pace_resync_passes = 4;

struct Pace {
    int64_t start_ns = 0; // when pass 0 was due
    int64_t passes = 0;   // passes done since then
};

// When pass n after the start is due.
int64_t pace_due(const Pace &pace, int64_t n);

// Starts the pace again from `now_ns`: called when the window opens and when the
// game comes back from standing still.
void pace_restart(Pace &pace, int64_t now_ns);

// Called by flip_screen once a pass is shown, at `now_ns`: answers the moment the
// next pass may begin (sleep until then; at or before `now_ns` means at once).
int64_t pace_after_pass(Pace &pace, int64_t now_ns);

// The monotonic clock in nanoseconds, and a sleep until a moment of it.
int64_t monotonic_ns();
void sleep_until_ns(int64_t deadline_ns);

} // namespace kit
