// The user stage's speed and paddle half-width as the editor sets them: held
// buttons, the speed's repeat guard and the limits.
#include <gtest/gtest.h>

#include "tests/editor_session.h"

namespace {

UserStageFile &user() {
    return stages.user_stage_buffer;
}

TEST_F(EditorTest, HalfWidthUpHeldFromZeroReaches190OnThe190thFrameAndStays) {
    std::vector<int> seen;
    run(repeat(press(560, 460), 200), {}, [&](int) { seen.push_back(user().half_width); });
    ASSERT_EQ(seen.size(), 200u);
    for (int pass = 1; pass <= 200; ++pass)
        EXPECT_EQ(seen[size_t(pass) - 1], std::min(pass, 190)) << "pass " << pass;
}

TEST_F(EditorTest, HalfWidthDownHeldStepsEveryFrameAndStopsAtZero) {
    std::vector<int> seen;
    run(
        repeat(press(625, 475), 8), [] { user().half_width = 5; },
        [&](int) { seen.push_back(user().half_width); });
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1, 0, 0, 0, 0}));
}

TEST_F(EditorTest, SpeedUpHeldStepsOnceEveryTenFramesUpToSeven) {
    std::vector<int> seen;
    run(
        repeat(press(12, 87), 70),
        [] {
            user().speed = 1;
            editor_state.speed_repeat_guard = 10;
        },
        [&](int) { seen.push_back(user().speed); });
    ASSERT_EQ(seen.size(), 70u);
    for (int pass = 1; pass <= 70; ++pass) {
        int steps = 0;
        for (int step_pass : {1, 11, 21, 31, 41, 51})
            if (pass >= step_pass) ++steps;
        EXPECT_EQ(seen[size_t(pass) - 1], 1 + steps) << "pass " << pass;
    }
    std::vector<LogEntry> texts;
    for (const LogEntry &e : headless_log_of(LogKind::text))
        if (e.x == 5 && e.y == 205) texts.push_back(e); // the speed, not the paddle width
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "7");
}

TEST_F(EditorTest, SpeedButtonsWaitForTheGuardAfterAChange) {
    std::vector<int> speeds, guards;
    // Down with a fresh guard waits ten frames; up right after a change waits too.
    std::vector<MouseStep> steps = repeat(press(0, 225), 11);
    for (MouseStep s : repeat(press(25, 100), 10))
        steps.push_back(s);
    run(
        steps,
        [] {
            user().speed = 5;
            editor_state.speed_repeat_guard = 0;
        },
        [&](int) {
            speeds.push_back(user().speed);
            guards.push_back(editor_state.speed_repeat_guard);
        });
    for (int pass = 1; pass <= 10; ++pass) {
        EXPECT_EQ(speeds[size_t(pass) - 1], 5) << "pass " << pass;
        EXPECT_EQ(guards[size_t(pass) - 1], pass) << "pass " << pass;
    }
    EXPECT_EQ(speeds[10], 4); // pass 11: the guard had reached 10
    EXPECT_EQ(guards[10], 1); // reset by the change, then counted
    EXPECT_EQ(speeds[20], 5); // pass 21: up, ten frames on
}

TEST_F(EditorTest, SettingsOutOfRangeAreBroughtBackInTheFirstFrame) {
    struct Case {
        int speed, half_width;
        int want_speed, want_half_width;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, 0},
        {-5, -3, 1, 0},
        {9, 500, 7, 190},
        {INT32_MAX, INT32_MAX, 7, 190},
        {INT32_MIN, INT32_MIN, 1, 0},
        {4, 77, 4, 77},
    };
    for (const Case &c : cases) {
        run({rest()}, [&] {
            user().speed = c.speed;
            user().half_width = c.half_width;
        });
        EXPECT_EQ(user().speed, c.want_speed) << c.speed;
        EXPECT_EQ(user().half_width, c.want_half_width) << c.half_width;
        fresh_game();
    }
}

// Values taken in from outside the editor (a test-play start, a file written by
// hand) may sit at the ends of the int range when a button acts on them.
TEST_F(EditorTest, ButtonsOnExtremeSettingsStayInRange) {
    run({press(560, 460)}, [] { user().half_width = INT32_MAX; });
    EXPECT_EQ(user().half_width, 190);
    fresh_game();
    run({press(610, 460)}, [] { user().half_width = INT32_MIN; });
    EXPECT_EQ(user().half_width, 0);
    fresh_game();
    run({press(12, 87)}, [] {
        user().speed = INT32_MAX;
        editor_state.speed_repeat_guard = 10;
    });
    EXPECT_EQ(user().speed, 7);
}

TEST_F(EditorTest, TheRepeatGuardKeepsCountingWithoutWrapping) {
    run({rest(), rest()}, [] { editor_state.speed_repeat_guard = INT32_MAX - 1; });
    EXPECT_EQ(editor_state.speed_repeat_guard, INT32_MAX);
}

} // namespace
