// The test program's entry: every test runs the game headless.
#include <gtest/gtest.h>

#include "platform/headless.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    headless_enable();
    return RUN_ALL_TESTS();
}
