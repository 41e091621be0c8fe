// The random generator's controls inside the kit (clock/random.cpp). Main thread.
#pragma once

#include <cstdint>

namespace kit {

// A fresh generator state from `seed` (the SDL clock at kit_init; headless_enable).
void seed_random(uint32_t seed);
// Drops values queued by headless_queue_random (headless_enable; a replay's start).
void reset_random_queue();

} // namespace kit
