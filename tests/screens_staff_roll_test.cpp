// The staff roll after stage 50 and the way back to the stage select.
#include "tests/screens_fixture.h"

using namespace screens_test;

TEST(ScreensStaffRoll, ClimbsHoldsAndReturnsWithStageFiftyCentred) {
    ScriptedGame game;
    go_to_stage_select(game);
    // What clearing stage 50 leaves behind: the roll at 480 and end.mid playing.
    const int first_step = SELECT_READY_PASS;
    game.at(first_step, [] {
        menu.stage_scroll = centred_scroll_of(50);
        loop.screen_state = SCREEN_STAFF_ROLL;
        menu.staff_roll_y = 480;
        play_music(asset.end_mid, 3);
    });
    game.hold(KEY_ENTER, first_step + 100, first_step + 120); // nothing answers
    game.hold(KEY_Z, first_step + 200, first_step + 220);
    game.run(first_step + 4282);

    // Step k (from 1) is drawn in pass first_step + k - 1.
    std::map<int, int> roll_y;
    for (const LogEntry &e : draws_of(asset.sutahhuroru)) {
        EXPECT_EQ(e.x, 0);
        EXPECT_EQ(e.transparent, 1);
        roll_y[e.pass - first_step + 1] = e.y;
    }
    ASSERT_EQ(roll_y.size(), 4281u);
    EXPECT_EQ(roll_y[1], 480);
    EXPECT_EQ(roll_y[2], 479);
    EXPECT_EQ(roll_y[3480], -2999);
    EXPECT_EQ(roll_y[3481], -3000);
    EXPECT_EQ(roll_y[4000], -3000);
    EXPECT_EQ(roll_y[4281], -3000);
    // Nothing else is drawn after the first step, and no blending is used.
    for (const LogEntry &e : headless_log()) {
        if (e.pass <= first_step || e.pass > first_step + 4280) continue;
        if (e.kind == LogKind::image) {
            EXPECT_EQ(e.handle, asset.sutahhuroru);
        }
        EXPECT_NE(e.kind, LogKind::blend);
        EXPECT_NE(e.kind, LogKind::sound);
    }

    const int back_pass = first_step + 4280;
    auto stops = entries(LogKind::music_stop, asset.end_mid);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].pass, back_pass);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    auto fil = entries(LogKind::music_play, asset.fil_mid);
    ASSERT_EQ(fil.size(), 2u);
    EXPECT_EQ(fil[1].pass, back_pass + 1);
    EXPECT_EQ(draws_of(asset.sutezi150[49]).back().x, 270);
    EXPECT_EQ(draws_of(asset.sutezi150[49]).back().pass, back_pass + 2);
}
