// The headless life cycle: the script changes the input at the beginning of each
// pass (the main loop counts the passes, life/life.h), and the input ends the run
// or closes the window. A lock of the process's own, taken only when a test asks
// for one.
#include <unistd.h>

#include "platform/headless/driver.h"
#include "platform/life/life.h"

namespace kit {

namespace {

struct HeadlessLife : LifeBackend {
    int start() override {
        if (driver.use_lock && !take_lock_file(lock_path())) return -1;
        return 0;
    }
    void end() override { release_lock(); }

    int process_messages() override {
        int pass = current_pass();
        if (pass != driver.scripted_pass) {
            driver.scripted_pass = pass;
            if (driver.script) driver.script(pass, driver.input);
        }
        // Told to end from outside: the game asks nothing, as on a signal.
        if (driver.input.end_program || end_signal_arrived()) return 2;
        if (driver.pass_limit > 0 && pass > driver.pass_limit) return 2;
        if (driver.input.close_window) return 1;
        return 0;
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
