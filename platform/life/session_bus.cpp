#include "platform/life/session_bus.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kit {

void go_without_a_bus_where_there_is_none() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    // libdbus looks for the user's bus here before it would launch one.
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string bus = std::string(runtime) + "/bus";
        if (access(bus.c_str(), F_OK) == 0) return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace kit
