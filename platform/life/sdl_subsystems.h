// SDL keeps one count per subsystem and starts or stops each without a lock of its
// own: two threads starting subsystems at once (the sound device's worker and the
// gamepads, say) can leave either half made. Whoever starts or stops one holds
// this lock; the main thread only ever tries it, and comes back a pass later when
// the worker has it, so the game is never held up by a slow device.
#pragma once

#include <mutex>

namespace kit {

std::mutex &sdl_subsystem_lock();

} // namespace kit
