// The chosen set of backends (platform/backends.h).
#include "platform/backends.h"

#include "platform/headless.h"

namespace kit {

namespace {

Backends sdl_set() {
    return Backends{false,        &sdl_life(),  &sdl_video(), &sdl_audio(),
                    &sdl_input(), &sdl_clock(), &sdl_boxes(), &disk_files()};
}

Backends headless_set() {
    return Backends{true,
                    &headless_life(),
                    &headless_video(),
                    &headless_audio(),
                    &headless_input_backend(),
                    &headless_clock(),
                    &headless_boxes(),
                    &disk_files()};
}

Backends chosen = sdl_set(); // the game executable never switches

} // namespace

const Backends &backends() {
    return chosen;
}

void choose_backends() {
    Backends base = headless_active() ? headless_set() : sdl_set();
    chosen = replay_wraps() ? replay_around(base) : base;
}

} // namespace kit
