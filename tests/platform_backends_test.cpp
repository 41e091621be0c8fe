// The kit's backends: the headless switch and the replay choose the set every
// entry point asks, and kit_init keeps it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backends.h"
#include "platform/headless.h"
#include "platform/headless/driver.h"
#include "platform/replay.h"
#include "tests/test_support.h"

namespace {

// The driver's own set, its video, audio and boxes behind the log unless the log is off.
bool is_headless_set(const kit::Backends &b, bool logged = true) {
    bool own = b.video == &kit::headless_video() && b.audio == &kit::headless_audio() &&
               b.boxes == &kit::headless_boxes();
    bool behind_log = b.video != &kit::sdl_video() && b.video != &kit::headless_video() &&
                      b.audio != &kit::sdl_audio() && b.audio != &kit::headless_audio() &&
                      b.boxes != &kit::sdl_boxes() && b.boxes != &kit::headless_boxes();
    return b.headless && b.life == &kit::headless_life() && b.input == &kit::headless_input() &&
           b.clock == &kit::headless_clock() && b.files == &kit::disk_files() &&
           (logged ? behind_log : own);
}

bool is_sdl_set(const kit::Backends &b) {
    return !b.headless && b.life == &kit::sdl_life() && b.video == &kit::sdl_video() &&
           b.audio == &kit::sdl_audio() && b.input == &kit::sdl_input() &&
           b.clock == &kit::sdl_clock() && b.boxes == &kit::sdl_boxes() &&
           b.files == &kit::disk_files();
}

// Every part answered by the replay's wrapping, none by a bare backend.
bool is_wrapped(const kit::Backends &b) {
    return b.life != &kit::headless_life() && b.life != &kit::sdl_life() &&
           b.video != &kit::headless_video() && b.video != &kit::sdl_video() &&
           b.audio != &kit::headless_audio() && b.audio != &kit::sdl_audio() &&
           b.input != &kit::headless_input() && b.input != &kit::sdl_input() &&
           b.clock != &kit::headless_clock() && b.clock != &kit::sdl_clock() &&
           b.boxes != &kit::headless_boxes() && b.boxes != &kit::sdl_boxes() &&
           b.files != &kit::disk_files();
}

void press_z(uint8_t *keys, int *, int *) {
    if (keys) keys[KEY_Z] = 1;
}

} // namespace

TEST(Backends, HeadlessSwitchAndReplayChooseTheSet) {
    GameFolder folder;
    headless_disable();
    EXPECT_TRUE(is_sdl_set(kit::backends()));
    headless_enable();
    EXPECT_TRUE(is_headless_set(kit::backends()));
    headless_set_log_enabled(false);
    EXPECT_TRUE(is_headless_set(kit::backends(), false));
    headless_skip_drawing(true);
    EXPECT_EQ(kit::backends().video, &kit::null_video());
    headless_enable();

    std::string path = (folder.dir / "choice.zrp").string();
    ASSERT_TRUE(replay_record(path.c_str()));
    EXPECT_TRUE(is_wrapped(kit::backends()));
    EXPECT_TRUE(kit::backends().headless); // noted in the recording as the driver
    ASSERT_EQ(kit_init(), 0);
    EXPECT_TRUE(is_wrapped(kit::backends())); // kit_init keeps the choice
    kit_end();
    replay_stop();
    EXPECT_TRUE(is_headless_set(kit::backends()));
    headless_enable();
}

TEST(Backends, InputOverrideWrapsTheInputWithoutAReplay) {
    headless_enable();
    ASSERT_EQ(kit_init(), 0);
    char keys[256];
    get_all_key_states(keys);
    EXPECT_EQ(keys[KEY_Z], 0);

    replay_set_input_override(press_z);
    // Only the input is the script's; every other part is the bare backend.
    EXPECT_NE(kit::backends().input, &kit::headless_input());
    EXPECT_EQ(kit::backends().life, &kit::headless_life());
    EXPECT_EQ(kit::backends().files, &kit::disk_files());
    get_all_key_states(keys);
    EXPECT_EQ(keys[KEY_Z], 1);
    EXPECT_EQ(is_key_down(KEY_Z), 0); // the live key is the backend's, as before

    replay_set_input_override(nullptr);
    EXPECT_TRUE(is_headless_set(kit::backends()));
    get_all_key_states(keys);
    EXPECT_EQ(keys[KEY_Z], 0);
    kit_end();
    headless_enable();
}
