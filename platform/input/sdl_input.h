// What the SDL event loop (life/sdl_life.cpp) hands the SDL input backend.
// Main thread only.
#pragma once

#include <SDL_scancode.h>

union SDL_Event;

namespace kit {

// A pass begins: taps of the last one are forgotten (before its events are taken).
void sdl_input_pass_begins();
// Each event: pads plugged in and out, pad presses, and key taps (a key pressed and
// let go within one pass still counts as held in it) unless the window took the key.
void sdl_input_event(const SDL_Event &event, bool taken_by_window);
// The scan code the game sees for an SDL key (0 for a key the game has none for).
int dik_of(SDL_Scancode code);

} // namespace kit
