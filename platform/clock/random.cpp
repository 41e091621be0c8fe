// The random numbers: one generator for every clock backend (the SDL clock seeds
// it at kit_init, the headless driver's switch with 1), and their entry points.
//
// Random numbers come from PCG32 (O'Neill's permuted congruential generator) with
// Lemire's range reduction, so get_random(n) is uniform over 0..n without bias.
#include "platform/clock/random.h"

#include "platform/backends.h"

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

int ClockBackend::random(int n) {
    if (n <= 0) return 0;
    return int(below(uint32_t(n) + 1));
}

} // namespace kit

using namespace kit;

int get_random(int n) {
    return backends().clock->random(n);
}

uint64_t get_random_state() {
    return generator.state;
}

void set_random_state(uint64_t state) {
    generator.state = state;
}
