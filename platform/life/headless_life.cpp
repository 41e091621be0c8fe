// The headless life cycle: passes begun by process_messages (or, for callers that
// drive frames without it, by flip_screen) and ended by flip_screen; the script
// changes the input at each pass's beginning. A lock of the process's own, taken
// only when a test asks for one.
#include <unistd.h>

#include "platform/backends.h"
#include "platform/headless/headless_state.h"
#include "platform/life/life.h"

namespace kit {

namespace {

struct HeadlessLife : LifeBackend {
    int start() override {
        if (hs.use_lock && !take_lock_file(lock_path())) return -1;
        return 0;
    }
    void end() override { release_lock(); }

    int process_messages() override {
        if (!hs.pass_open) {
            ++hs.pass;
            hs.pass_open = true;
            if (hs.script) hs.script(hs.pass, hs.input);
        }
        // Told to end from outside: the game asks nothing, as on a signal.
        if (hs.input.end_program || end_signal_arrived()) return 2;
        if (hs.pass_limit > 0 && hs.pass > hs.pass_limit) return 2;
        if (hs.input.close_window) return 1;
        return 0;
    }

    void pass_ends() override {
        if (!hs.pass_open) ++hs.pass; // a frame driven without process_messages
        hs.pass_open = false;
    }

    // Tests and tools get a lock of their own, so that a game running beside them
    // (or another test run) does not turn them away; nobody else wants the file.
    std::string lock_path() override {
        return lock_file_path("-headless-" + std::to_string(getpid()));
    }
    void release_lock() override { release_lock_file(lock_path(), true); }
};

HeadlessLife life;

} // namespace

LifeBackend &headless_life() {
    return life;
}

} // namespace kit
