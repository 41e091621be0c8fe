// The opening picture and its hand-over to the title.
#include "tests/screens_fixture.h"

#include <algorithm>

using namespace screens_test;

namespace {

// Opacity of every blend switched on while the opening picture was drawn, by pass.
std::map<int, int> opening_opacity() {
    std::map<int, int> out;
    int opacity = 0;
    for (const LogEntry &e : headless_log()) {
        if (e.kind == LogKind::blend && e.blend_mode == 1) opacity = e.blend_opacity;
        if (e.kind == LogKind::image && e.handle == asset.haikei02) out[e.pass] = opacity;
    }
    return out;
}

} // namespace

TEST(ScreensOpening, RisesFallsAndHandsOverInPass1000WithoutKeys) {
    ScriptedGame game;
    std::map<int, int> screen_before, fade_before;
    game.every_pass([&](int pass) {
        screen_before[pass] = loop.screen_state;
        fade_before[pass] = loop.fade_level;
    });
    game.run(1001);

    EXPECT_EQ(screen_before[1000], SCREEN_OPENING);
    EXPECT_EQ(screen_before[1001], SCREEN_TITLE);
    // The picture is drawn with the ramp's value of the pass's start: up by one
    // a pass to the peak of 500, then down again.
    EXPECT_EQ(fade_before[1], 0);
    EXPECT_EQ(fade_before[256], 255);
    EXPECT_EQ(fade_before[501], 500);
    EXPECT_EQ(fade_before[502], 499);
    EXPECT_EQ(fade_before[1000], 1);
    std::map<int, int> opacity = opening_opacity();
    ASSERT_EQ(opacity.size(), 1000u);
    for (int pass = 1; pass <= 1000; ++pass) {
        ASSERT_EQ(opacity[pass], std::min(fade_before[pass], 255)) << pass;
    }
    // The title's first pass runs in the pass of the hand-over, with its music.
    EXPECT_TRUE(drawn_in(asset.haikei01, 1000));
    EXPECT_FALSE(drawn_in(asset.haikei01, 999));
    ASSERT_EQ(entries(LogKind::music_play, asset.title_mid).size(), 1u);
    EXPECT_EQ(entries(LogKind::music_play, asset.title_mid)[0].pass, 1000);
    // No sound or music during the opening itself.
    for (const LogEntry &e : headless_log())
        if (e.kind == LogKind::sound || e.kind == LogKind::music_play) {
            EXPECT_GE(e.pass, 1000);
        }
}

TEST(ScreensOpening, EnterSkipsInTheSamePassTheTitleRuns) {
    struct Case {
        int enter_pass;
    };
    // Rising, at the peak's turn, falling.
    for (Case c : {Case{1}, Case{300}, Case{700}}) {
        SCOPED_TRACE(c.enter_pass);
        ScriptedGame game;
        game.press(KEY_ENTER, c.enter_pass);
        game.run(c.enter_pass);

        EXPECT_EQ(loop.screen_state, SCREEN_TITLE);
        EXPECT_EQ(loop.paddle_x, 200);
        EXPECT_EQ(loop.control_mode, 0);
        EXPECT_EQ(loop.fade_level, 5); // the title has had its first pass
        EXPECT_TRUE(drawn_in(asset.haikei02, c.enter_pass));
        EXPECT_TRUE(drawn_in(asset.haikei01, c.enter_pass));
        EXPECT_EQ(entries(LogKind::music_play, asset.title_mid).size(), 1u);
    }
}

TEST(ScreensOpening, EnterHeldFromTheStartSkipsOnceAndDoesNothingMore) {
    ScriptedGame game;
    game.hold(KEY_ENTER, 1, 40);
    game.run(40);
    EXPECT_EQ(loop.screen_state, SCREEN_TITLE);
    EXPECT_EQ(loop.fade_level, 200);
}
