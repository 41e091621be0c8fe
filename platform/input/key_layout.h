// Keys by their label (input/key_layout.cpp): which scan code a key of the
// keyboard answers with, given the key the layout in use puts there.
#pragma once

#include <SDL.h>

namespace kit {

// The scan code of the key of a US keyboard bearing `label`; for a label no US key
// bears unshifted (é, ², the Japanese keys) and for the keys whose label does not
// depend on the layout (arrows, Enter, the function keys), the scan code of
// `place`'s own place. 0 when neither is known.
int scan_code_by_label(SDL_Keycode label, SDL_Scancode place);

// The US keyboard's table (input/sdl_input.cpp): the scan code of a place, and the
// first place with a scan code (SDL_SCANCODE_UNKNOWN for none).
int dik_of(SDL_Scancode place);
SDL_Scancode us_place_of(int dik);

} // namespace kit
