// The SDL clock backend: SDL's millisecond ticks, and the pace of 60 passes per
// second from our own timer rather than the display's retrace, which on a 144 Hz
// display would run the game more than twice too fast.
#include "platform/clock/sdl_clock.h"

#include <SDL.h>

#include <ctime>

#include "platform/backends.h"
#include "platform/clock/pacing.h"
#include "platform/clock/random.h"

namespace kit {

namespace {

Pace pace;

struct SdlClock : ClockBackend {
    void start() override {
        seed_random(uint32_t(SDL_GetPerformanceCounter()) ^ uint32_t(std::time(nullptr)));
        sdl_clock_restart_pace();
    }
    uint32_t now_ms() override { return SDL_GetTicks(); }
    // Holds until the next pass is due, asleep: the deadline is absolute, so the
    // time taken by the pass itself and the kernel's wake-up delay never add up.
    void pass_ends() override { sleep_until_ns(pace_after_pass(pace, monotonic_ns())); }
};

SdlClock clock_backend;

} // namespace

void sdl_clock_restart_pace() {
    pace_restart(pace, monotonic_ns());
}

ClockBackend &sdl_clock() {
    return clock_backend;
}

} // namespace kit
