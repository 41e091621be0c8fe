// The test program's entry: every test runs the game headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
#if defined(__SANITIZE_THREAD__)
    // fontconfig reads its caches into memory instead of mapping them. The font
    // lookup runs on its own thread and maps and unmaps small cache files;
    // ThreadSanitizer does not forget what it saw of a small unmapped range, and the
    // loader does not tell it when a library SDL opens later (libudev, when the
    // gamepads start) lands on the same addresses. The library's first write to its
    // own data then looked like a race with the font thread's old mapping.
    setenv("FONTCONFIG_USE_MMAP", "0", 1);
#endif
    headless_enable();
    return RUN_ALL_TESTS();
}
