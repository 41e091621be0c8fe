// Gamepads through SDL's game controller layer: its mapping database (built in,
// plus SDL_GAMECONTROLLERCONFIG and SDL_GAMECONTROLLERCONFIG_FILE from the
// environment) turns any known pad into one layout, so the game names buttons by
// place and never by make.
#include "platform/input/gamepad.h"

#include <SDL.h>

#include "platform/platform.h"
#include "platform/video/sdl_window.h"

namespace kit {

void press_pad_keys(const PadState &pad, uint8_t keys[256]) {
    struct Control {
        PadButton button;
        int key;
    };
    static constexpr Control controls[] = {
        {pad_south, KEY_Z},        {pad_east, KEY_X},           {pad_start, KEY_ENTER},
        {pad_back, KEY_SPACE},     {pad_dpad_up, KEY_UP},       {pad_dpad_down, KEY_DOWN},
        {pad_dpad_left, KEY_LEFT}, {pad_dpad_right, KEY_RIGHT},
    };
    for (const Control &c : controls)
        if (pad.buttons[c.button]) keys[c.key] = 1;
    if (pad.stick_x < -pad_stick_dead_zone) keys[KEY_LEFT] = 1;
    if (pad.stick_x > pad_stick_dead_zone) keys[KEY_RIGHT] = 1;
    if (pad.stick_y < -pad_stick_dead_zone) keys[KEY_UP] = 1;
    if (pad.stick_y > pad_stick_dead_zone) keys[KEY_DOWN] = 1;
}

namespace {

// More pads than this are not opened; each one plays the same paddle anyway.
constexpr int max_pads = 8;

struct Pads {
    bool tried = false;
    bool started = false;
    SDL_GameController *open[max_pads] = {};
    // Buttons pressed since the pass began, on any pad.
    bool pressed[pad_button_count] = {};
};

Pads pads;

int pad_button_of(int sdl_button) {
    switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A:
        return pad_south;
    case SDL_CONTROLLER_BUTTON_B:
        return pad_east;
    case SDL_CONTROLLER_BUTTON_START:
        return pad_start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return pad_back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return pad_dpad_up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return pad_dpad_down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return pad_dpad_left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return pad_dpad_right;
    default:
        return -1;
    }
}

void open_pad(int device_index) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (SDL_GameController *c : pads.open)
        if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    for (SDL_GameController *&slot : pads.open) {
        if (slot) continue;
        slot = SDL_GameControllerOpen(device_index);
        return;
    }
}

void close_pad(SDL_JoystickID id) {
    for (SDL_GameController *&c : pads.open) {
        if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) {
            SDL_GameControllerClose(c);
            c = nullptr;
        }
    }
}

} // namespace

void start_pads() {
    if (pads.tried) return;
    pads = Pads{};
    pads.tried = true;
    pads.started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void stop_pads() {
    if (pads.started) {
        for (SDL_GameController *&c : pads.open) {
            if (c) SDL_GameControllerClose(c);
            c = nullptr;
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    pads = Pads{};
}

void pad_event(const SDL_Event &event) {
    if (!pads.started) return;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        open_pad(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        close_pad(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (int b = pad_button_of(event.cbutton.button); b >= 0) pads.pressed[b] = true;
        break;
    default:
        break;
    }
}

void pad_pass_begins() {
    // Looking for pads takes a few milliseconds: done once the first picture is on
    // screen, so that the window does not open later for them.
    if (!pads.tried && sdl_passes_shown() > 0) start_pads();
    for (bool &p : pads.pressed)
        p = false;
}

void sdl_pad_keys(uint8_t keys[256]) {
    if (!pads.started) return;
    PadState pressed;
    for (int b = 0; b < pad_button_count; ++b)
        pressed.buttons[b] = pads.pressed[b];
    press_pad_keys(pressed, keys);
    for (SDL_GameController *c : pads.open) {
        if (!c) continue;
        PadState pad;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (int mine = pad_button_of(b); mine >= 0)
                pad.buttons[mine] = SDL_GameControllerGetButton(c, SDL_GameControllerButton(b));
        pad.stick_x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        pad.stick_y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        press_pad_keys(pad, keys);
    }
}

int pads_open() {
    int n = 0;
    for (SDL_GameController *c : pads.open)
        if (c) ++n;
    return n;
}

} // namespace kit
