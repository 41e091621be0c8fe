// Gamepads: any controller SDL knows plays the game through the keyboard's keys.
//
// The pad never reaches the game as a pad: the keys it holds are added to the same
// 256-byte key snapshot the keyboard fills (get_all_key_states, is_key_down), so
// hold counters, the arrow/mouse switching and every screen work unchanged, and a
// key held on the keyboard and on the pad at once is one key held. Nothing on the
// pad ends the game: no control is given Escape.
#pragma once

#include <cstdint>

union SDL_Event;

namespace kit {

// The pad controls the game listens to, by their place on the pad (SDL's game
// controller layout: south is A on an Xbox pad, cross on a PlayStation one).
enum PadButton {
    pad_south,
    pad_east,
    pad_start,
    pad_back,
    pad_dpad_up,
    pad_dpad_down,
    pad_dpad_left,
    pad_dpad_right,
    pad_button_count
};

// One pad at one moment: its buttons and its left stick (-32768..32767 on each
// axis, y growing downward as SDL reports it).
struct PadState {
    bool buttons[pad_button_count] = {};
    int stick_x = 0;
    int stick_y = 0;
};

// A stick leaning this far or less along an axis is at rest on that axis: worn
// sticks never sit exactly at 0, and a push meant straight right must not also
// slide the stage strip.
constexpr int pad_stick_dead_zone = 16000;

// Sets to 1 the snapshot bytes of the keys the pad holds: D-pad and left stick
// as the arrows, south as Z, east as X, Start as Enter, Back as Space. The other
// bytes are left as they are, so the keyboard's keys stay in the snapshot.
void press_pad_keys(const PadState &pad, uint8_t keys[256]);

// ---- SDL side (platform/input/gamepad.cpp), for the SDL input backend and its tests ----

// Brings up SDL's game controller support after SDL_Init (once until stop_pads);
// pads already plugged in arrive as events like pads plugged in later. A failure
// leaves the game without pads, never without the keyboard.
void start_pads();
// Closes every pad and the controller support; before SDL_Quit.
void stop_pads();
// Every event the window loop takes passes through here: pads plugged in are
// opened, pads pulled out closed, and a button press is remembered for the pass.
void pad_event(const SDL_Event &event);
// A new pass (the window loop, before taking the events): forgets the presses
// remembered in the last one; after the first picture has been shown, starts the
// pads if nothing has yet.
void pad_pass_begins();
// Adds the keys held on every open pad to the snapshot; a button pressed and let
// go within this pass counts as held, as a quick key tap does.
void sdl_pad_keys(uint8_t keys[256]);
// How many pads are open.
int pads_open();

} // namespace kit
