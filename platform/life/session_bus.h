// The session's message bus, as SDL will find it.
#pragma once

namespace kit {

// sdl_init_video, before SDL starts: where the session has no message bus (a bare
// X server, a remote shell), SDL's first use of D-Bus would have libdbus launch
// one: a fork and a search of the PATH for dbus-launch while the window is being
// made, and where dbus-x11 is installed a bus daemon left running after the game.
// All the game would get from the bus is the screensaver held off, which SDL also
// does through X; so in that case the environment says there is none. A bus named
// in DBUS_SESSION_BUS_ADDRESS, or the user's bus in XDG_RUNTIME_DIR, is left for
// SDL to use as before. Touches only the process environment.
void go_without_a_bus_where_there_is_none();

} // namespace kit
