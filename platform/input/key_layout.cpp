// Keys by their label: a letter, digit or punctuation key answers as the US key with
// the same label wherever the layout puts it, the other keys by their place.
#include "platform/input/key_layout.h"

#include "platform/platform.h"

namespace kit {

namespace {

// The punctuation of a US keyboard, unshifted, and its places.
struct LabelPlace {
    SDL_Keycode label;
    SDL_Scancode place;
};
constexpr LabelPlace us_punctuation[] = {
    {SDLK_MINUS, SDL_SCANCODE_MINUS},
    {SDLK_EQUALS, SDL_SCANCODE_EQUALS},
    {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
    {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
    {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH},
    {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
    {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE},
    {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE},
    {SDLK_COMMA, SDL_SCANCODE_COMMA},
    {SDLK_PERIOD, SDL_SCANCODE_PERIOD},
    {SDLK_SLASH, SDL_SCANCODE_SLASH},
};

SDL_Scancode us_place_of_label(SDL_Keycode label) {
    if (label >= SDLK_a && label <= SDLK_z) return SDL_Scancode(SDL_SCANCODE_A + (label - SDLK_a));
    if (label >= SDLK_1 && label <= SDLK_9) return SDL_Scancode(SDL_SCANCODE_1 + (label - SDLK_1));
    if (label == SDLK_0) return SDL_SCANCODE_0;
    for (const LabelPlace &p : us_punctuation)
        if (p.label == label) return p.place;
    return SDL_SCANCODE_UNKNOWN;
}

} // namespace

int scan_code_by_label(SDL_Keycode label, SDL_Scancode place) {
    SDL_Scancode us = us_place_of_label(label);
    return dik_of(us != SDL_SCANCODE_UNKNOWN ? us : place);
}

} // namespace kit

const char *key_label(int scan_code) {
    if (scan_code <= 0 || scan_code > 255) return "";
    SDL_Scancode place = kit::us_place_of(scan_code);
    // The names of SDL's scancodes are a US keyboard's labels, which is what a scan
    // code stands for now that keys are read by their label.
    return place == SDL_SCANCODE_UNKNOWN ? "" : SDL_GetScancodeName(place);
}
