/*
 * Hands every caller the same mutex.
 */
#include "platform/life/sdl_subsystems.h"

namespace kit {

std::mutex &sdl_subsystem_lock() {
    // Built once, even if threads race here.
    static std::mutex lock;
    return lock;
}

} // namespace kit
