// The headless clock backend: the time a test set, moving 1000/60 ms per flip
// (accumulated exactly) unless frozen; no waiting. The random numbers are the ones a
// test queued (headless_queue_random), then the generator's, which keeps the seed
// the switch or the test gave it.
#include "platform/headless/driver.h"

namespace kit {

namespace {

struct HeadlessClock : ClockBackend {
    void start() override {}
    uint32_t now_ms() override { return headless_time(); }
    void pass_ends() override {
        if (!driver.clock_frozen) ++driver.clock_flips;
    }
    // A queued value is taken whatever n is, and brought into 0..n.
    int random(int n) override {
        if (driver.random_queue.empty()) return ClockBackend::random(n);
        int v = driver.random_queue.front();
        driver.random_queue.pop_front();
        return n <= 0 ? 0 : v < 0 ? 0 : v > n ? n : v;
    }
};

HeadlessClock clock_backend;

} // namespace

ClockBackend &headless_clock() {
    return clock_backend;
}

} // namespace kit
