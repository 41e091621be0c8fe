// The random generator's control inside the kit (clock/random.cpp). Main thread.
#pragma once

#include <cstdint>

namespace kit {

// A fresh generator state from `seed` (the SDL clock at kit_init; the headless
// driver's switch and its seed control).
void seed_random(uint32_t seed);

} // namespace kit
