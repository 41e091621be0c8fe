// The session's message bus, as SDL will find it.
#pragma once

namespace kit {

// Where the session has no message bus (a bare X server, a remote shell, a test
// run), SDL's first use of D-Bus would have libdbus launch one: a fork and a search
// of the PATH for dbus-launch, and where dbus-x11 is installed a bus daemon left
// running after the game. A fork from a thread is worse still: the child starts with
// only that thread, and can hang on a lock another one held. All the game would get
// from the bus is the screensaver held off, which SDL also does through X; so in
// that case the environment says there is none. A bus named in
// DBUS_SESSION_BUS_ADDRESS, or the user's bus in XDG_RUNTIME_DIR, is left for SDL
// to use as before.
// Called by sdl_init_video and open_audio on the main thread, before SDL starts and
// before any worker that reads the environment; touches only the environment.
void go_without_a_bus_where_there_is_none();

} // namespace kit
