// The window's size and full screen changed while the game runs (the options
// screen), and the sizes the display has room for.
#include <SDL.h>

#include "platform/backends.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "platform/video/sdl_window.h"

int apply_display_choice() {
    if (!kit::backends().headless) kit::sdl_apply_display_choice();
    return 0;
}

int largest_window_scale() {
    if (kit::backends().headless || SDL_WasInit(SDL_INIT_VIDEO) == 0) return DISPLAY_SCALE_MAX;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return DISPLAY_SCALE_MAX;
    return fitting_scale(DISPLAY_SCALE_MAX, usable.w, usable.h);
}
