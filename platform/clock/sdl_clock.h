// What the SDL event loop asks of the SDL clock (clock/sdl_clock.cpp).
#pragma once

namespace kit {

// After a pause (the window lost the focus): the next pass is due a pass from now,
// not at once for every pass missed.
void sdl_clock_restart_pace();

} // namespace kit
