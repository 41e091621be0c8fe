// Alt+Enter (input/alt_enter.cpp): an Enter that went down while Alt was held is
// the full-screen switch, not the game's, until it is released, whichever key
// comes up first. Main thread only.
#pragma once

#include <cstdint>

namespace kit {

// Applied to every key snapshot, headless or SDL, before a replay sees it.
void hide_alt_enter(uint8_t keys[256]);
// The window tells it of the key events it sees, which may come between two
// snapshots (video/sdl_window.cpp).
void alt_enter_went_down();
void enter_came_up();
// headless_enable: no Enter is being watched.
void reset_alt_enter();

} // namespace kit
