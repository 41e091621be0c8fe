// What the other SDL backends ask of the SDL window (video/sdl_window.cpp).
// Main thread only; nothing outside the SDL backends includes this header.
#pragma once

union SDL_Event;

namespace kit {

// sdl_life.cpp, first in kit_init: SDL with its video and events, on a real
// display (or the one named in SDL_VIDEODRIVER). 0, or -1 with SDL shut again.
int sdl_init_video();
// sdl_life.cpp, for each event: the window's own (size, exposure, the switch to the
// whole display). Answers true when the event was a key the window took.
bool sdl_window_event(const SDL_Event &event);
// Frames presented so far (the gamepads wait for the first).
int sdl_passes_shown();
// sdl_input.cpp: the pointer in the picture's own pixels (as in a 1x window) and
// the buttons held; any of the three may be null.
void sdl_mouse(int *x, int *y, int *buttons);
// sdl_boxes.cpp: around a message box, a game on the whole display steps back to
// a window.
void sdl_message_box_opens();
void sdl_message_box_closed();
// apply_display_choice (video/display_change.cpp): the window as the display choice
// now says, when there is one.
void sdl_apply_display_choice();

} // namespace kit
