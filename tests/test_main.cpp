// The test program's entry: every test runs the game headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // No session bus for the tests. Without one, the first SDL subsystem to start
    // forks a process to launch one, from whichever thread starts it; under the
    // address sanitizer such a child can hang for ever on an allocator lock another
    // thread held at the fork, and the sound device's start with it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    headless_enable();
    return RUN_ALL_TESTS();
}
