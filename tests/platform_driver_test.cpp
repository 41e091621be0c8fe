// The headless driver's passes, clock, input and chance, message boxes, the
// instance lock and the keyboard table of the SDL driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/boxes/box_locale.h"
#include "tests/lock_holder.h"
#include "tests/test_support.h"

namespace {

// Runs the headless driver pass by pass and checks what the game sees of it, then the instance
// lock, the locale held while a message box is up, and the table from key names to codes. A driver
// test sets its script or limit, calls kit_init, and then usually alternates process_messages,
// which starts a pass and reads input, with flip_screen, which ends it and moves the clock. The
// driver is reached through free functions and so shared between tests; the fixture therefore
// enables headless mode before each test, and ends the kit and enables it again afterwards.
// Environment variables and the locale belong to the process too, so tests that change them put
// them back.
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
    // The script is called from process_messages with the number of the pass being started, so its
    // first call gets 1 while headless_pass still reads 0 after kit_init.
    headless_set_script([&](int pass, HeadlessInput &in) {
        seen.push_back(pass);
        in.keys[KEY_Z] = pass == 2;
        // Negative x and a y beyond 480 show that the pointer position arrives unclamped.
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
    // The fourth pass sets close_window, so this call returns non-zero. By now process_messages
    // has been called seven times, yet the script has run only four times.
    EXPECT_NE(process_messages(), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(PlatformDriver, PassLimitReportsTheWindowClosedAfterTheLastPass) {
    headless_set_pass_limit(3);
    ASSERT_EQ(kit_init(), 0);
    int passes = 0;
    // With a limit of 3 the first three calls return 0 and the fourth reports the closed window,
    // which ends the loop.
    while (process_messages() == 0) {
        ++passes;
        flip_screen();
    }
    EXPECT_EQ(passes, 3);
}

TEST_F(PlatformDriver, FramesDrivenWithoutProcessMessagesStillCountPasses) {
    ASSERT_EQ(kit_init(), 0);
    // With no pass opened by process_messages, flip_screen has to advance the count by itself.
    flip_screen();
    flip_screen();
    EXPECT_EQ(headless_pass(), 2);
}

TEST_F(PlatformDriver, ClockAdvancesExactlyBySixtiethsOfASecond) {
    ASSERT_EQ(kit_init(), 0);
    // Time after n flips is the start plus n * 1000 / 60, rounded down from the total and not per
    // step: 1016.67 reads 1016 and 1033.33 reads 1033.
    headless_set_time_ms(1000);
    EXPECT_EQ(get_time_ms(), 1000u);
    flip_screen();
    EXPECT_EQ(get_time_ms(), 1016u);
    flip_screen();
    EXPECT_EQ(get_time_ms(), 1033u);
    // Starts at 2 because two flips are already done; the 60th lands exactly on 2000, where adding
    // 16 each time would give only 1960.
    for (int i = 2; i < 60; ++i)
        flip_screen();
    EXPECT_EQ(get_time_ms(), 2000u); // no drift from rounding
    headless_freeze_clock(true);
    for (int i = 0; i < 10; ++i)
        flip_screen();
    EXPECT_EQ(get_time_ms(), 2000u);
    headless_freeze_clock(false);
    // The ten frozen flips are not made up for later: three more flips add just 50 ms.
    for (int i = 0; i < 3; ++i)
        flip_screen();
    EXPECT_EQ(get_time_ms(), 2050u);
    // This value is 16 below 2^32, so the first step of 16 ms brings the counter to exactly 0.
    headless_set_time_ms(0xFFFFFFF0u); // the clock wraps like a 32-bit counter
    flip_screen();
    EXPECT_EQ(get_time_ms(), 0u);
}

TEST_F(PlatformDriver, RandomStaysInRangeCoversItAndRepeatsForASeed) {
    // The upper bound is inclusive: n = 6 can give seven different values, and n = 0 only 0.
    for (int n : {0, 1, 2, 6, 99}) {
        std::map<int, int> counts;
        for (int i = 0; i < 2000; ++i) {
            int v = get_random(n);
            ASSERT_GE(v, 0);
            ASSERT_LE(v, n);
            ++counts[v];
        }
        // For 99 only the range is checked; 2000 draws are plenty to meet each of at most seven
        // values.
        if (n <= 6) {
            EXPECT_EQ(int(counts.size()), n + 1) << n; // every value turns up
        }
    }
    EXPECT_EQ(get_random(-3), 0);
    // Seeds again before drawing, so the list depends on the seed alone and not on the draws made
    // earlier in the test.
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
    // The first number seed 7 gives; the fourth call below must return it again once the three
    // queued values are used up.
    int plain = get_random(100);
    headless_seed_random(7);
    // Each value is clamped by the call that takes it: with a bound of 10, 50 becomes 10 and -2
    // becomes 0.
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
    // The log joins title and text with a newline, title first, although the call takes the text
    // first.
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
    // Another copy: another process holding the same lock file.
    pid_t other = lock_holder::hold_elsewhere(instance_lock_path());
    // Without a live holder the checks below would prove nothing, and end() would be given an
    // invalid process id.
    ASSERT_GT(other, 0);
    EXPECT_EQ(kit_init(), -1);
    EXPECT_TRUE(kit_another_copy_running());
    lock_holder::end(other); // that copy ends (or crashes): its lock goes with it
    // A refused kit_init can be tried again, and success clears the flag that told of another
    // copy.
    EXPECT_EQ(kit_init(), 0);
    EXPECT_FALSE(kit_another_copy_running());
    // Now we hold it, and another copy is the one refused.
    EXPECT_FALSE(lock_holder::free_for_another_process(instance_lock_path()));
    // Ending the kit gives up the lock. TearDown calls kit_end once more, so a second call must do
    // no harm.
    kit_end();
    EXPECT_TRUE(lock_holder::free_for_another_process(instance_lock_path()));
}

// Environment variables changed for one test and put back after it.
class ScopedEnvironment {
  public:
    void set(const char *name, std::optional<std::string> value) {
        // Only the first change of a name saves its value; later ones in a loop would otherwise
        // save a value the test itself had set.
        if (!saved_.count(name)) {
            const char *now = std::getenv(name);
            saved_[name] = now ? std::optional<std::string>(now) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Runs also when a failed ASSERT leaves the test early.
    ~ScopedEnvironment() {
        for (const auto &[name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

  private:
    // Value of each variable before its first change; nullopt means it was not set, which is kept
    // apart from an empty string.
    std::map<std::string, std::optional<std::string>> saved_;
};

std::optional<std::string> env(const char *name) {
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The lock lives in a folder only the player can write to, never in one anyone
// may write to (like /tmp), where another user could take it first.
TEST_F(PlatformDriver, TheLockLivesWhereOnlyThePlayerCanWrite) {
    namespace fs = std::filesystem;
    GameFolder folder;
    // Permissions are set after the folder is made because the umask applies at creation and could
    // strip the write bits that "shared" needs.
    auto make = [&](const char *name, fs::perms perms) {
        fs::path p = folder.dir / name;
        fs::create_directories(p);
        fs::permissions(p, perms);
        return p.string();
    };
    const std::string runtime = make("runtime", fs::perms::owner_all);
    const std::string cache = make("cache", fs::perms::owner_all);
    const std::string shared = make("shared", fs::perms::all); // like /tmp
    const std::string home =
        make("home", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec);
    // The game folder is the last resort in the cases below, so it must pass the same write-bit
    // check whatever the umask was.
    fs::permissions(folder.dir, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    // The order tried is runtime folder, cache folder, ~/.cache, game folder. One that others can
    // write to is passed over, as is a relative cache path: with a shared runtime folder and a
    // private cache, the lock goes to the cache.
    struct Case {
        const char *what;
        std::optional<std::string> runtime, cache_home, home;
        std::string folder;
    } cases[] = {
        {"runtime folder", runtime, cache, home, runtime},
        {"no runtime folder: the cache", std::nullopt, cache, home, cache},
        {"shared runtime folder", shared, cache, home, cache},
        {"shared cache: ~/.cache, made", shared, shared, home, home + "/.cache"},
        {"relative cache: ~/.cache", std::nullopt, std::string("rel"), home, home + "/.cache"},
        {"/tmp as runtime folder", std::string("/tmp"), std::nullopt, home, home + "/.cache"},
        {"nothing else: the game folder", std::nullopt, std::nullopt, std::nullopt,
         folder.dir.string()},
    };
    ScopedEnvironment environment;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each case, so a ~/.cache left by an earlier one cannot hide a failure to
        // create it.
        fs::remove_all(home + "/.cache");
        environment.set("XDG_RUNTIME_DIR", c.runtime);
        environment.set("XDG_CACHE_HOME", c.cache_home);
        environment.set("HOME", c.home);
        // Asking for the path is enough to create ~/.cache: the stat below needs the folder, and
        // kit_init has not run yet.
        const fs::path lock = instance_lock_path();
        EXPECT_EQ(lock.parent_path().string(), c.folder);
        struct stat st;
        ASSERT_EQ(stat(c.folder.c_str(), &st), 0);
        // 0022 masks the write bits of group and others: 0755 leaves 0, while 0777 would leave
        // 0022.
        EXPECT_EQ(st.st_mode & 0022, 0u);
    }
    // And the game takes it there.
    environment.set("XDG_RUNTIME_DIR", std::nullopt);
    environment.set("XDG_CACHE_HOME", cache);
    headless_use_instance_lock(true);
    ASSERT_EQ(kit_init(), 0);
    EXPECT_TRUE(instance_lock_path().rfind(cache + "/", 0) == 0);
    EXPECT_FALSE(lock_holder::free_for_another_process(instance_lock_path()));
    kit_end();
}

// SDL's X11 box draws through the C library's locale as the environment names it:
// in a C locale its Japanese text would be blank. While a box is up the character
// type is a UTF-8 one, and afterwards everything is as it was.
TEST(PlatformMessageBox, BoxesGetAUtf8CharacterTypeInAnyLocale) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    // A known starting point, which the last check of each case expects to find again.
    std::setlocale(LC_CTYPE, "C");
    using Env = std::optional<std::string>;
    const Env unset;
    // LC_ALL outweighs LC_CTYPE, which outweighs LANG, and an empty value counts as not set.
    // "changes" is true where the resulting locale is not a usable UTF-8 one: LC_ALL=C beside
    // LANG=C.UTF-8 gives C, so a change is needed.
    struct Case {
        const char *what;
        Env lang, lc_all, lc_ctype;
        bool changes;
    } cases[] = {
        {"nothing set", unset, unset, unset, true},
        {"LANG=C", std::string("C"), unset, unset, true},
        {"LANG=POSIX, empty LC_ALL", std::string("POSIX"), std::string(""), unset, true},
        {"LC_ALL=C outweighs a UTF-8 LANG", std::string("C.UTF-8"), std::string("C"), unset, true},
        {"LC_CTYPE=C outweighs a UTF-8 LANG", std::string("C.UTF-8"), unset, std::string("C"),
         true},
        {"LANG=C.UTF-8", std::string("C.UTF-8"), unset, unset, false},
        {"LC_CTYPE=C.UTF-8 with LANG=C", std::string("C"), unset, std::string("C.UTF-8"), false},
        {"a locale this machine lacks", std::string("xx_YY.ISO-8859-1"), unset, unset, true},
    };
    ScopedEnvironment environment;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        environment.set("LANG", c.lang);
        environment.set("LC_ALL", c.lc_all);
        environment.set("LC_CTYPE", c.lc_ctype);
        kit::BoxLocale saved = kit::utf8_locale_for_box();
        EXPECT_EQ(saved.changed, c.changes);
        // What the box sees: the environment's locale and the process's own.
        EXPECT_TRUE(kit::environment_locale_is_utf8());
        // nl_langinfo reads the process's own locale, not the environment; it is checked only
        // where a switch was called for.
        if (c.changes) {
            EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
        }
        kit::restore_locale_after_box(saved);
        // Comparing optionals tells unset from empty, so the empty LC_ALL case must come back as
        // empty and not be removed.
        EXPECT_EQ(env("LANG"), c.lang);
        EXPECT_EQ(env("LC_ALL"), c.lc_all);
        EXPECT_EQ(env("LC_CTYPE"), c.lc_ctype);
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    }
}

TEST(PlatformKeys, TheGamesKeysHaveTheirDirectInputCodes) {
    struct Key {
        const char *name;
        int code;
    };
    // Codes are DirectInput's, where the digit row runs from 1 to 0 (codes 2 to 11) and the second
    // key of a pair adds 128: Return is 28, Keypad Enter 156. The first entry must spell out Key,
    // since the list's element type is deduced from it.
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
