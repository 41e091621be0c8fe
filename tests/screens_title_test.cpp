// The title: its menu paddle, its shot and its two targets.
#include "tests/screens_fixture.h"

using namespace screens_test;

namespace {

// The paddle is brought to x by the mouse once the title stands at full strength,
// then a shot is fired; answers the screen after the shot has had time to end.
struct TitleShot {
    int screen;
    int shot_x;
};

constexpr int MOUSE_PASS = 60;
constexpr int FIRE_PASS = 62;

TitleShot shoot_from(ScriptedGame &game, int x) {
    game.press(KEY_ENTER, 1);
    game.mouse(MOUSE_PASS, x, 300);
    game.press(KEY_Z, FIRE_PASS);
    int screen_after_flight = -1;
    game.at(FIRE_PASS + 110, [&] { screen_after_flight = loop.screen_state; });
    game.run(FIRE_PASS + 110);
    return {screen_after_flight, menu.menu_shot_x};
}

} // namespace

TEST(ScreensTitle, ShotChoosesTheTargetItFliesThrough) {
    struct Case {
        int x;
        int screen;
    };
    const Case cases[] = {
        {110, SCREEN_TITLE},    {111, SCREEN_STAGE_SELECT}, {220, SCREEN_STAGE_SELECT},
        {221, SCREEN_TITLE},    {300, SCREEN_TITLE},        {390, SCREEN_TITLE},
        {391, SCREEN_SETTINGS}, {500, SCREEN_SETTINGS},     {501, SCREEN_TITLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        ScriptedGame game;
        TitleShot shot = shoot_from(game, c.x);
        EXPECT_EQ(shot.shot_x, c.x);
        EXPECT_EQ(shot.screen, c.screen);
    }
}

TEST(ScreensTitle, StageSelectTargetStopsTheMusicAndCentresStageOne) {
    ScriptedGame game;
    game.at(50, [] { menu.stage_scroll = -100; });
    shoot_from(game, 150);
    // The hit comes when the shot first reaches the band's bottom edge (y 300).
    auto stops = entries(LogKind::music_stop, asset.title_mid);
    ASSERT_EQ(stops.size(), 1u);
    const int hit_pass = stops[0].pass;
    EXPECT_EQ(shot_y_after(FIRE_PASS, hit_pass), 300);
    EXPECT_EQ(menu.stage_scroll, STRIP_FIRST);
    auto fil = entries(LogKind::music_play, asset.fil_mid);
    ASSERT_EQ(fil.size(), 1u);
    EXPECT_EQ(fil[0].pass, hit_pass + 1);
    auto choices = entries(LogKind::sound, asset.koukaonn01);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].pass, hit_pass);
    // The spent shot is drawn once more at -9 on the next screen, then ends.
    EXPECT_TRUE(drawn_in(asset.haikei03, hit_pass + 1));
    auto shots = draws_of(asset.tamat[0]);
    EXPECT_EQ(shots.back().y, -9);
    EXPECT_EQ(shots.back().pass, hit_pass + 1);
}

TEST(ScreensTitle, SettingsTargetKeepsTheTitleMusicPlaying) {
    ScriptedGame game;
    shoot_from(game, 450);
    EXPECT_TRUE(entries(LogKind::music_stop, asset.title_mid).empty());
    EXPECT_EQ(entries(LogKind::music_play, asset.title_mid).size(), 1u);
    EXPECT_EQ(headless_music_playing(), asset.title_mid);
    EXPECT_EQ(loop.control_mode, 0); // the cursor on save
}

TEST(ScreensTitle, TargetsAnswerWhileTheTitleFadesIn) {
    ScriptedGame game;
    go_to_stage_select(game);
    int fade_at_hit = -1;
    game.at(SELECT_ENTERED_PASS, [&] { fade_at_hit = loop.fade_level; });
    game.run(SELECT_ENTERED_PASS);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_LT(fade_at_hit, 255);
}

TEST(ScreensTitle, ShotFliesFromThePaddleToTheTopAndOneAtATime) {
    ScriptedGame game;
    game.press(KEY_ENTER, 1);
    game.mouse(MOUSE_PASS, 300, 300); // between the targets
    game.press(KEY_Z, FIRE_PASS);
    game.press(KEY_X, FIRE_PASS + 5); // lost: a shot is in flight
    game.press(KEY_Z, FIRE_PASS + 200);
    game.run(FIRE_PASS + 200);

    auto shots = draws_of(asset.tamat[0]);
    ASSERT_EQ(shots.size(), 109u); // 108 of the first shot, the first of the second
    for (size_t i = 0; i < 108; ++i) {
        EXPECT_EQ(shots[i].x, 300);
        EXPECT_EQ(shots[i].y, 420 - 4 * int(i));
        EXPECT_EQ(shots[i].pass, FIRE_PASS + int(i));
    }
    EXPECT_EQ(shots[108].pass, FIRE_PASS + 200);
    EXPECT_EQ(entries(LogKind::sound, asset.hane).size(), 2u);
}

TEST(ScreensTitle, PaddleFollowsTheMouseOrTheArrowsWhicheverMovedLast) {
    ScriptedGame game;
    std::map<int, int> paddle; // paddle_x after pass p
    game.every_pass([&](int pass) { paddle[pass - 1] = loop.paddle_x; });
    game.press(KEY_ENTER, 1);
    game.hold(KEY_RIGHT, 40, 45); // still fading in: not steered
    game.hold(KEY_RIGHT, 60, 62); // arrows: 6 pixels a pass while held
    game.mouse(70, 30, 200);      // the mouse takes over, clamped at 80
    game.mouse(75, 600, 200);     // clamped at 540; sampled at rest in pass 96
    game.press(KEY_LEFT, 100);    // a fresh Left press takes it back to the arrows
    game.run(130);                // and the mouse at rest leaves it there

    EXPECT_EQ(paddle[45], 200);
    EXPECT_EQ(paddle[60], 206);
    EXPECT_EQ(paddle[62], 218);
    EXPECT_EQ(paddle[70], 80);
    EXPECT_EQ(paddle[75], 540);
    EXPECT_EQ(paddle[99], 540);
    EXPECT_EQ(paddle[100], 534);
    EXPECT_EQ(paddle[130], 534);
    EXPECT_EQ(loop.control_mode, 0);
}

TEST(ScreensTitle, PaddleIsBodyPiecesWithTwoEndCaps) {
    ScriptedGame game;
    game.press(KEY_ENTER, 1);
    game.run(1);
    auto body = draws_of(asset.tamat[3]);
    auto caps = draws_of(asset.tamat[2]);
    ASSERT_EQ(body.size(), 80u);
    EXPECT_EQ(body.front().x, 200);
    EXPECT_EQ(body.back().x, 161);
    for (const LogEntry &e : body)
        EXPECT_EQ(e.y, 420);
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_EQ(caps[0].x, 239);
    EXPECT_EQ(caps[1].x, 161);
    EXPECT_EQ(caps[0].y, 417);
}
