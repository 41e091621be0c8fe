// The random numbers, the same for both backends (the SDL clock seeds them at
// kit_init, the headless switch with 1), and the clock's entry point.
//
// Random numbers come from PCG32 (O'Neill's permuted congruential generator) with
// Lemire's range reduction, so get_random(n) is uniform over 0..n without bias.
#include "platform/clock/random.h"

#include <deque>

#include "platform/backends.h"
#include "platform/headless.h"

namespace kit {

namespace {

struct Pcg32 {
    uint64_t state = 0;
    uint64_t inc = 1442695040888963407ull;

    uint32_t next() {
        uint64_t old = state;
        state = old * 6364136223846793005ull + inc;
        uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = uint32_t(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
    }
    void seed(uint64_t s) {
        state = 0;
        next();
        state += s;
        next();
    }
};

Pcg32 generator;
std::deque<int> queued;

// Uniform over 0..range-1 (range >= 1).
uint32_t below(uint32_t range) {
    uint64_t m = uint64_t(generator.next()) * range;
    uint32_t low = uint32_t(m);
    if (low < range) {
        uint32_t threshold = uint32_t(-range) % range;
        while (low < threshold) {
            m = uint64_t(generator.next()) * range;
            low = uint32_t(m);
        }
    }
    return uint32_t(m >> 32);
}

} // namespace

void seed_random(uint32_t seed) {
    generator.seed(seed);
}
void reset_random_queue() {
    queued.clear();
}

} // namespace kit

using namespace kit;

uint32_t get_time_ms() {
    return backends().clock->now_ms();
}

int get_random(int n) {
    if (!queued.empty()) {
        int v = queued.front();
        queued.pop_front();
        return n <= 0 ? 0 : v < 0 ? 0 : v > n ? n : v;
    }
    if (n <= 0) return 0;
    return int(below(uint32_t(n) + 1));
}

uint64_t get_random_state() {
    return generator.state;
}

void set_random_state(uint64_t state) {
    generator.state = state;
}

void headless_seed_random(uint32_t seed) {
    seed_random(seed);
}

void headless_queue_random(std::vector<int> values) {
    for (int v : values)
        queued.push_back(v);
}
