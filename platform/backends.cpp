// The chosen set of backends (platform/backends.h).
#include "platform/backends.h"

namespace kit {

namespace {

Backends installed = sdl_backends(); // the game executable installs no other
BackendWrapper outer = nullptr;

} // namespace

Backends chosen_backends = installed;

Backends sdl_backends() {
    return Backends{false,        &sdl_life(),  &sdl_video(), &sdl_audio(),
                    &sdl_input(), &sdl_clock(), &sdl_boxes(), &disk_files()};
}

void install_backends(const Backends &set, BackendWrapper outermost) {
    installed = set;
    outer = outermost;
    choose_backends();
}

void choose_backends() {
    Backends wrapped = replay_wraps() ? replay_around(installed) : installed;
    chosen_backends = outer ? outer(wrapped) : wrapped;
}

} // namespace kit
