// The headless driver's passes, clock, input and chance, message boxes, the
// instance lock and the keyboard table of the SDL driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>

#include "tests/test_support.h"

namespace {

class PlatformDriver : public ::testing::Test {
  protected:
    void SetUp() override { headless_enable(); }
    void TearDown() override {
        kit_end();
        headless_enable();
    }
};

TEST_F(PlatformDriver, ScriptRunsOncePerPassAndClosingEndsTheRun) {
    std::vector<int> seen;
    headless_set_script([&](int pass, HeadlessInput &in) {
        seen.push_back(pass);
        in.keys[KEY_Z] = pass == 2;
        in.mouse_x = -pass;
        in.mouse_y = 500 + pass;
        in.mouse_buttons = pass == 3 ? 5 : 0;
        in.close_window = pass == 4;
    });
    ASSERT_EQ(kit_init(), 0);
    EXPECT_EQ(headless_pass(), 0);
    for (int pass = 1; pass <= 3; ++pass) {
        ASSERT_EQ(process_messages(), 0);
        EXPECT_EQ(process_messages(), 0); // a second call in the same pass changes nothing
        EXPECT_EQ(headless_pass(), pass);
        char keys[256];
        get_all_key_states(keys);
        EXPECT_EQ(keys[KEY_Z], pass == 2 ? 1 : 0);
        EXPECT_EQ(is_key_down(KEY_Z), pass == 2 ? 1 : 0);
        int x = 0, y = 0;
        get_mouse_position(&x, &y);
        EXPECT_EQ(x, -pass);
        EXPECT_EQ(y, 500 + pass);
        EXPECT_EQ(get_mouse_buttons(), pass == 3 ? 5 : 0);
        flip_screen();
    }
    EXPECT_NE(process_messages(), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(PlatformDriver, PassLimitReportsTheWindowClosedAfterTheLastPass) {
    headless_set_pass_limit(3);
    ASSERT_EQ(kit_init(), 0);
    int passes = 0;
    while (process_messages() == 0) {
        ++passes;
        flip_screen();
    }
    EXPECT_EQ(passes, 3);
}

TEST_F(PlatformDriver, FramesDrivenWithoutProcessMessagesStillCountPasses) {
    ASSERT_EQ(kit_init(), 0);
    flip_screen();
    flip_screen();
    EXPECT_EQ(headless_pass(), 2);
}

TEST_F(PlatformDriver, ClockAdvancesExactlyBySixtiethsOfASecond) {
    ASSERT_EQ(kit_init(), 0);
    headless_set_time_ms(1000);
    EXPECT_EQ(get_time_ms(), 1000u);
    flip_screen();
    EXPECT_EQ(get_time_ms(), 1016u);
    flip_screen();
    EXPECT_EQ(get_time_ms(), 1033u);
    for (int i = 2; i < 60; ++i)
        flip_screen();
    EXPECT_EQ(get_time_ms(), 2000u); // no drift from rounding
    headless_freeze_clock(true);
    for (int i = 0; i < 10; ++i)
        flip_screen();
    EXPECT_EQ(get_time_ms(), 2000u);
    headless_freeze_clock(false);
    for (int i = 0; i < 3; ++i)
        flip_screen();
    EXPECT_EQ(get_time_ms(), 2050u);
    headless_set_time_ms(0xFFFFFFF0u); // the clock wraps like a 32-bit counter
    flip_screen();
    EXPECT_EQ(get_time_ms(), 0u);
}

TEST_F(PlatformDriver, RandomStaysInRangeCoversItAndRepeatsForASeed) {
    for (int n : {0, 1, 2, 6, 99}) {
        std::map<int, int> counts;
        for (int i = 0; i < 2000; ++i) {
            int v = get_random(n);
            ASSERT_GE(v, 0);
            ASSERT_LE(v, n);
            ++counts[v];
        }
        if (n <= 6) {
            EXPECT_EQ(int(counts.size()), n + 1) << n; // every value turns up
        }
    }
    EXPECT_EQ(get_random(-3), 0);
    auto run = [](uint32_t seed) {
        headless_seed_random(seed);
        std::vector<int> v;
        for (int i = 0; i < 50; ++i)
            v.push_back(get_random(1000000));
        return v;
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

TEST_F(PlatformDriver, QueuedRandomValuesComeFirstClampedToTheRange) {
    headless_seed_random(7);
    int plain = get_random(100);
    headless_seed_random(7);
    headless_queue_random({5, 50, -2});
    EXPECT_EQ(get_random(10), 5);
    EXPECT_EQ(get_random(10), 10);
    EXPECT_EQ(get_random(10), 0);
    EXPECT_EQ(get_random(100), plain); // the generator was not touched
}

TEST_F(PlatformDriver, MessageBoxesAreLoggedAndAnsweredAtOnce) {
    show_message_box("セーブしました。", "情報", BOX_INFORMATION);
    auto log = headless_log_of(LogKind::message_box);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "情報\nセーブしました。");
    EXPECT_EQ(log[0].icon, BOX_INFORMATION);
}

TEST_F(PlatformDriver, CursorVisibilityIsKept) {
    set_mouse_cursor_visible(0);
    EXPECT_FALSE(headless_cursor_visible());
    set_mouse_cursor_visible(1);
    EXPECT_TRUE(headless_cursor_visible());
}

TEST_F(PlatformDriver, SecondCopyIsRefusedWhileTheLockIsHeld) {
    headless_use_instance_lock(true);
    // Another copy: the same lock file through a file description of its own.
    int other = open(instance_lock_path().c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(kit_init(), -1);
    close(other); // that copy ends (or crashes): its lock goes with it
    EXPECT_EQ(kit_init(), 0);
    // Now we hold it, and the other copy is the one refused.
    int third = open(instance_lock_path().c_str(), O_RDWR);
    ASSERT_GE(third, 0);
    EXPECT_NE(flock(third, LOCK_EX | LOCK_NB), 0);
    kit_end();
    EXPECT_EQ(flock(third, LOCK_EX | LOCK_NB), 0);
    close(third);
}

TEST(PlatformKeys, TheGamesKeysHaveTheirDirectInputCodes) {
    struct Key {
        const char *name;
        int code;
    };
    for (Key k : {Key{"Escape", KEY_ESCAPE},
                  {"Return", KEY_ENTER},
                  {"Z", KEY_Z},
                  {"X", KEY_X},
                  {"Space", KEY_SPACE},
                  {"Up", KEY_UP},
                  {"Left", KEY_LEFT},
                  {"Right", KEY_RIGHT},
                  {"Down", KEY_DOWN},
                  {"1", 2},
                  {"0", 11},
                  {"Keypad Enter", 156},
                  {"Right Ctrl", 157},
                  {"Right Alt", 184},
                  {"Home", 199},
                  {"End", 207},
                  {"Insert", 210},
                  {"Delete", 211},
                  {"F1", 59},
                  {"F12", 88},
                  {"A", 30}})
        EXPECT_EQ(scan_code_for_key_name(k.name), k.code) << k.name;
}

} // namespace
