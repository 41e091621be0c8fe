// scan_code_for_key_name: keys named as SDL names them, for tests and tools that
// script the player's keys.
#include <SDL.h>

#include "platform/headless.h"
#include "platform/input/sdl_input.h"

int scan_code_for_key_name(const char *sdl_key_name) {
    SDL_Scancode code = SDL_GetScancodeFromName(sdl_key_name);
    return code == SDL_SCANCODE_UNKNOWN ? 0 : kit::dik_of(code);
}
