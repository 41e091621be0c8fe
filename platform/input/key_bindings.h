// The player's key bindings (input/key_bindings.cpp), applied to every key
// snapshot, headless or SDL, before a replay sees it: a recording holds the keys as
// the game read them, so it plays back the same whatever the viewer has bound.
// Main thread only.
#pragma once

#include <cstdint>

namespace kit {

void apply_key_bindings(uint8_t keys[256]);

} // namespace kit
