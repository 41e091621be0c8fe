// The headless clock backend: the time a test set, moving 1000/60 ms per flip
// (accumulated exactly) unless frozen; no waiting. The random generator keeps the
// seed headless_enable gave it.
#include "platform/backends.h"
#include "platform/headless/headless_state.h"

namespace kit {

namespace {

struct HeadlessClock : ClockBackend {
    void start() override {}
    uint32_t now_ms() override { return headless_time(); }
    void pass_ends() override {
        if (!hs.clock_frozen) ++hs.clock_flips;
    }
};

HeadlessClock clock_backend;

} // namespace

ClockBackend &headless_clock() {
    return clock_backend;
}

} // namespace kit
