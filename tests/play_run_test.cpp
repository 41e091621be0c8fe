// A stage run as a whole: its start, the frame's order and look, the pierce timer,
// the HUD, the best scores and the three ways a run ends.
#include <gtest/gtest.h>

#include "play/ball_pool.h"
#include "play/grid_pass.h"
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "shell/progress.h"
#include "stage/stage_files.h"
#include "state/loop_state.h"
#include "state/menu_state.h"
#include "tests/play_fixture.h"

using namespace play_test;

namespace {

// Fixture for whole-run tests: a test prepares the grid, starts a run, then steps frames and reads
// the state and the headless log. Starting a run leaves the grid alone, so a block placed before
// start_run is still there in the first frame. With the grid left empty, the stage counts as
// cleared in that first frame, and the clear tests rely on this.
class PlayRun : public PlayTest {
  protected:
    // A catalogue run of the stage at speed 3 and half-width 50.
    void start_run(int stage, int stock) {
        // The stock has to be set before begin_stage_run, which copies it into stock_at_start;
        // leaving with Space later restores that copy.
        progress.ball_stock = stock;
        begin_stage_run();
        run.run_stage = stage;
        run.run_speed = 3;
        run.run_half_width = 50;
        // Drops the start sound that begin_stage_run plays, so that sounds_played() in the tests
        // holds only what the frames themselves caused.
        headless_clear_log();
    }
    void start_test_play_run(int stock) {
        // begin_stage_run sets the screen to SCREEN_STAGE_RUN, so the test play screen must be set
        // after start_run or it would be overwritten.
        start_run(TEST_PLAY_STAGE, stock);
        loop.screen_state = SCREEN_TEST_PLAY;
    }
    // Speed 3 and half-width 50 repeat the values start_run puts into the run, so change them in
    // both places. The stage is passed in as well and should match the one given to start_run.
    void frames(int n, int stage) { play_frames(n, 3, 50, stage); }
    // Keeps the stage from counting as cleared.
    void keep_one_block() { grid_cell(18, 0) = 0; }
};

// Every field starts with a value that differs from the one expected afterwards, so a field the
// start forgets to reset shows up. Slot 4 separates the two kinds of reset: it becomes inactive,
// but its position and direction stay as they were.
TEST_F(PlayRun, BeginningARunResetsTheRunButNotTheSlots) {
    progress.ball_stock = 23;
    run.score = 500;
    run.end_latch = 0;
    run.pierce_mode = 1;
    loop.fade_level = 255;
    menu.menu_shot_y = 200;
    place_ball(4, 123, 234, 3, 2);
    grid_state.fade_grid[7] = 99;
    // Music has to be playing beforehand, or the final check for -1, nothing playing, would pass
    // even if the start did not stop it.
    play_music(asset.fil_mid, 3);
    headless_clear_log();

    begin_stage_run();

    EXPECT_EQ(sounds_played(), std::vector<int>{asset.koukaonn01});
    EXPECT_EQ(run.stock_at_start, 23);
    EXPECT_EQ(menu.menu_shot_y, -9);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_RUN);
    EXPECT_EQ(loop.fade_level, 0);
    EXPECT_EQ(run.score, 0);
    EXPECT_EQ(ball_pool.balls_on_screen, 0);
    EXPECT_EQ(run.end_latch, 1);
    EXPECT_EQ(ball_pool.active[4], 0);
    EXPECT_EQ(ball_pool.x[4], 123);
    EXPECT_EQ(ball_pool.dir_x[4], 3);
    EXPECT_EQ(run.pierce_mode, 1) << "the stage select turns pierce mode off, not the run";
    EXPECT_EQ(grid_state.fade_grid[7], 99);
    EXPECT_EQ(headless_music_playing(), -1);
}

// Unlike begin_stage_run, reset_run_state also wipes the ball slots and the fade grid. The high
// indexes 499 and 360 catch a reset that stops short.
TEST_F(PlayRun, ResetBringsEverythingBackToZero) {
    run.score = 5;
    run.pierce_start = 77;
    place_ball(499, 1, 2, 3, 3);
    grid_state.fade_grid[360] = 8;
    reset_run_state();
    EXPECT_EQ(run.score, 0);
    EXPECT_EQ(run.pierce_start, 0u);
    EXPECT_EQ(ball_pool.active[499], 0);
    EXPECT_EQ(ball_pool.x[499], 0);
    EXPECT_EQ(ball_pool.dir_y[499], 0);
    EXPECT_EQ(ball_pool.balls_on_screen, 0);
    EXPECT_EQ(grid_state.fade_grid[360], 0);
}

// Expected look of one stage. The numerals are listed in drawing order, because the test compares
// the whole list and not just its contents.
struct LookCase {
    int stage;
    // A pointer to member, so the table names the field and the handle is read from asset only at
    // the check.
    ImageHandle AssetTable::*background;
    int r, g, b;
    std::vector<std::pair<int, int>> numerals; // (piece of suuzi.png, x)
};

// The piece index is the digit minus one, with 0 drawn as piece 9: stage 38 gives pieces 2 and 7,
// stage 20 gives pieces 1 and 9. A single digit stands at x 550. The first of two digits stands at
// 530 for stage 10, 540 for 15 and 520 from 20 on, with the second at 570. Stages 50 and 100 show
// no numerals.
TEST_F(PlayRun, StageLookByStageNumber) {
    const LookCase cases[] = {
        {1, &AssetTable::sutezi1_5, 255, 0, 0, {{0, 550}}},
        {5, &AssetTable::sutezi1_5, 255, 0, 0, {{4, 550}}},
        {7, &AssetTable::sutezi6_10, 0, 0, 255, {{6, 550}}},
        {10, &AssetTable::sutezi6_10, 0, 0, 255, {{0, 530}, {9, 570}}},
        {15, &AssetTable::sutezi11_20, 255, 0, 0, {{0, 540}, {4, 570}}},
        {20, &AssetTable::sutezi11_20, 255, 0, 0, {{1, 520}, {9, 570}}},
        {23, &AssetTable::sutezi21_30, 255, 0, 0, {{1, 520}, {2, 570}}},
        {30, &AssetTable::sutezi21_30, 255, 0, 0, {{2, 520}, {9, 570}}},
        {38, &AssetTable::sutezi31_40, 255, 0, 0, {{2, 520}, {7, 570}}},
        {40, &AssetTable::sutezi31_40, 255, 0, 0, {{3, 520}, {9, 570}}},
        {49, &AssetTable::sutezi41_50, 255, 0, 0, {{3, 520}, {8, 570}}},
        {50, &AssetTable::rast, 255, 255, 255, {}},
        {100, &AssetTable::eee, 255, 0, 0, {}},
    };
    keep_one_block();
    for (const LookCase &c : cases) {
        SCOPED_TRACE(c.stage);
        start_run(c.stage, 5);
        frames(1, c.stage);
        std::vector<LogEntry> draws = images_drawn();
        ASSERT_FALSE(draws.empty());
        // The background must be the first image drawn, since it is opaque and would cover
        // whatever came before it.
        EXPECT_EQ(draws[0].handle, asset.*c.background);
        EXPECT_EQ(draws[0].x, 0);
        EXPECT_EQ(draws[0].y, 0);
        EXPECT_EQ(draws[0].transparent, 0);
        std::vector<std::pair<int, int>> numerals;
        // Picks the numerals out of all drawn images by handle, so other images in the frame do
        // not matter.
        for (const LogEntry &e : draws) {
            for (int piece = 0; piece < 10; ++piece) {
                if (e.handle != asset.suuzi[piece]) continue;
                numerals.push_back({piece, e.x});
                EXPECT_EQ(e.y, 250);
                EXPECT_EQ(e.transparent, 1);
            }
        }
        EXPECT_EQ(numerals, c.numerals);
        ColorValue colour = make_color(c.r, c.g, c.b);
        EXPECT_EQ(run.hud_colour, colour);
        std::vector<LogEntry> texts = headless_log_of(LogKind::text);
        ASSERT_FALSE(texts.empty());
        for (const LogEntry &t : texts)
            EXPECT_EQ(t.colour, colour) << t.text;
        for (const LogEntry &b : headless_log_of(LogKind::box))
            EXPECT_EQ(b.colour, colour);
    }
}

TEST_F(PlayRun, StageWithoutALookDrawsNoBackgroundAndKeepsTheColour) {
    keep_one_block();
    start_run(77, 5);
    // A colour that no stage look in the table above uses, so finding it unchanged proves that the
    // frame did not set one.
    run.hud_colour = make_color(1, 2, 3);
    frames(1, 77);
    for (const LogEntry &e : images_drawn()) {
        EXPECT_NE(e.transparent, 0) << "no opaque background";
        for (ImageHandle numeral : asset.suuzi)
            EXPECT_NE(e.handle, numeral);
    }
    EXPECT_EQ(run.hud_colour, make_color(1, 2, 3));
}

// The play field fades in from nothing; the HUD is opaque from the first frame.
TEST_F(PlayRun, FirstFrameFadesTheFieldButNotTheHud) {
    keep_one_block();
    start_run(3, 5);
    frames(1, 3);
    const std::vector<LogEntry> &log = headless_log();
    ASSERT_FALSE(log.empty());
    // The fade is applied before anything is drawn and uses the level from before this frame's
    // step: opacity 0 here, while fade_level is already 5 when the frame is over.
    EXPECT_EQ(log[0].kind, LogKind::blend);
    EXPECT_EQ(log[0].blend_mode, 1);
    EXPECT_EQ(log[0].blend_opacity, 0);
    // Finds the last switch back to normal drawing. Entry 0 turns blending on, so a result of 0
    // would mean that blending was never turned off.
    size_t blend_off = 0;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].kind == LogKind::blend && log[i].blend_mode == 0) blend_off = i;
    ASSERT_GT(blend_off, 0u);
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].kind == LogKind::text) {
            EXPECT_GT(i, blend_off) << log[i].text;
        }
        if (log[i].kind == LogKind::image) {
            EXPECT_LT(i, blend_off);
        }
    }
    EXPECT_EQ(loop.fade_level, 5);
    // At 5 a frame, 61 frames would come to 305, so 255 shows that the level is capped.
    frames(60, 3);
    EXPECT_EQ(loop.fade_level, 255);
}

// One moment on the pierce timer: milliseconds since pierce_start, the right edge of the filled
// bar and the mode after the frame.
struct BarCase {
    uint32_t after_ms;
    int want_right;
    int want_pierce;
};

// The bar is 175 wide and loses 35 a second, so after 1000 ms its right edge is 625 - 35 = 590. At
// 4999 ms the loss of 174.97 is cut to 174, which leaves 451.
TEST_F(PlayRun, PierceBarEmptiesOverFiveSeconds) {
    keep_one_block();
    const uint32_t starts[] = {700000u, 0xFFFFF000u}; // the second wraps around
    for (uint32_t t : starts) {
        SCOPED_TRACE(t);
        start_run(3, 5);
        run.pierce_mode = 1;
        run.pierce_start = t;
        // The rows share one run and must stay in order. The row at 5000 finds the mode on and
        // ends it, with the bar drawn full in that frame; the row at 5001 then starts with the
        // mode off and expects a bar of no width, from 450 to 450.
        const BarCase cases[] = {
            {0, 625, 1}, {1000, 590, 1}, {4999, 451, 1}, {5000, 625, 0}, {5001, 450, 0},
        };
        for (const BarCase &c : cases) {
            // For the second start the sum passes the 32-bit limit: 0xFFFFF000 + 4999 is 903. The
            // elapsed time must come from an unsigned subtraction, which still gives 4999.
            headless_set_time_ms(t + c.after_ms);
            headless_clear_log();
            frames(1, 3);
            std::vector<LogEntry> boxes = headless_log_of(LogKind::box);
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].transparent, 0); // outline
            EXPECT_EQ(boxes[0].x, 450);
            EXPECT_EQ(boxes[0].y, 375);
            EXPECT_EQ(boxes[0].x2, 625);
            EXPECT_EQ(boxes[0].y2, 400);
            EXPECT_EQ(boxes[1].transparent, 1); // filled
            EXPECT_EQ(boxes[1].x, 450);
            EXPECT_EQ(boxes[1].x2, c.want_right) << c.after_ms;
            EXPECT_EQ(boxes[1].y2, 400);
            EXPECT_EQ(run.pierce_mode, c.want_pierce) << c.after_ms;
        }
    }
}

TEST_F(PlayRun, SecondPierceBlockRestartsTheTimer) {
    keep_one_block();
    start_run(3, 5);
    headless_set_time_ms(10000);
    run.pierce_mode = 1;
    run.pierce_start = 10000;
    // Hitting a block of value 48 sets pierce_start to the current time, even when the mode is
    // already on.
    grid_cell(4, 4) = 48;
    place_ball(0, 107, 126, 2, 0); // the ball pass takes it into the bottom band
    headless_set_time_ms(13000);
    frames(1, 3);
    EXPECT_EQ(run.pierce_start, 13000u);
    // This is 7999 ms after the first start but 4999 ms after the second, so the mode can only
    // still be on if the timer was restarted.
    headless_set_time_ms(17999);
    frames(1, 3);
    EXPECT_EQ(run.pierce_mode, 1);
}

// The HUD is drawn before the best scores are raised. A score of 500 therefore leaves 100 and 300
// on screen in this frame, and the new best of 500 appears one frame later.
TEST_F(PlayRun, HudShowsTheValuesBeforeThisFramesBestScores) {
    keep_one_block();
    start_run(12, 12);
    // Best scores are indexed from zero, so stage 12 uses entry 11.
    progress.high_scores[11] = 100;
    progress.overall_best = 300;
    run.score = 500;
    place_ball(0, 200, 200, 0, 0);
    place_ball(1, 200, 250, 0, 0);
    frames(1, 12);
    // Keyed by y: each label has its value 25 below it, except the two key hints at 300 and 325,
    // which have none.
    const std::pair<int, const char *> want[] = {
        {25, "残りの玉の数"},    {50, "12個"}, {75, "スコア"},          {100, "500"},
        {125, "ハイスコア"},     {150, "100"}, {175, "総合ベスト"},     {200, "300"},
        {225, "画面上の玉の数"}, {250, "2"},   {300, "XかZで玉発射！"}, {325, "スペースキーで戻る"},
    };
    for (auto [y, text] : want) {
        const LogEntry *t = text_at(y);
        ASSERT_NE(t, nullptr) << y;
        EXPECT_EQ(t->text, text);
        EXPECT_EQ(t->x, 450);
    }
    EXPECT_EQ(progress.high_scores[11], 500);
    EXPECT_EQ(progress.overall_best, 500);
    headless_clear_log();
    frames(1, 12);
    EXPECT_EQ(text_at(150)->text, "500");
}

// The stage best and the overall best are compared separately: 2000 beats the stage's 1000 but not
// the overall 5000. The loop makes sure no other stage's entry is touched.
TEST_F(PlayRun, BestScoresAreOnlyRaised) {
    keep_one_block();
    start_run(4, 5);
    progress.high_scores[3] = 1000;
    progress.overall_best = 5000;
    run.score = 2000;
    frames(1, 4);
    EXPECT_EQ(progress.high_scores[3], 2000);
    EXPECT_EQ(progress.overall_best, 5000);
    for (int i = 0; i < 50; ++i) {
        if (i != 3) {
            EXPECT_EQ(progress.high_scores[i], 0);
        }
    }
}

TEST_F(PlayRun, SpaceGivesTheStockBackAndKeepsTheBestScore) {
    keep_one_block();
    start_run(6, 20);
    // Five launches bring the stock from 20 down to 15, so the return to 20 on leaving is visible.
    for (int i = 0; i < 5; ++i) {
        loop.key_hold[KEY_Z] = 1;
        frames(1, 6);
        loop.key_hold[KEY_Z] = 0;
        frames(1, 6);
    }
    ASSERT_EQ(progress.ball_stock, 15);
    run.score = 4321;
    // Set to non-zero values so that the resets to 0 on leaving can be seen.
    loop.music_started = 1;
    loop.fade_level = 255;
    loop.key_hold[KEY_SPACE] = 1;
    headless_clear_log();
    frames(1, 6);
    EXPECT_EQ(progress.ball_stock, 20);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_EQ(loop.fade_level, 0);
    EXPECT_EQ(loop.music_started, 0);
    EXPECT_EQ(progress.high_scores[5], 4321);
    EXPECT_NE(text_at(325), nullptr) << "the rest of the frame still runs";
}

TEST_F(PlayRun, HeldSpaceDoesNotLeave) {
    keep_one_block();
    start_run(6, 20);
    // A hold count of 1 is a fresh press; 2 means the key was already down, and leaving needs a
    // fresh press.
    loop.key_hold[KEY_SPACE] = 2;
    frames(1, 6);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_RUN);
}

// Stage 12 cleared with 3 balls in play and 7 in stock.
TEST_F(PlayRun, ClearBanksTheBallsAndUnlocksAfterTheSound) {
    // The grid is empty, so the first frame already clears the stage: it plays the sound, banks
    // the 3 balls onto the stock of 7 and raises the best score.
    start_run(12, 7);
    place_ball(0, 100, 300, 0, 0);
    place_ball(1, 150, 300, 0, 0);
    place_ball(2, 200, 300, 0, 1);
    run.score = 1234;
    loop.music_started = 1;
    frames(1, 12);
    EXPECT_EQ(sounds_played(), std::vector<int>{asset.kuria});
    EXPECT_EQ(progress.ball_stock, 10);
    EXPECT_EQ(progress.high_scores[11], 1234);
    EXPECT_EQ(ball_pool.y[2], 301); // 4 up in the ball pass, then pushed 5 down
    EXPECT_EQ(ball_pool.dir_y[2], 3);
    ASSERT_EQ(draws_of(asset.mes[0]).size(), 1u);
    EXPECT_EQ(draws_of(asset.mes[0])[0].x, 0);
    EXPECT_EQ(draws_of(asset.mes[0])[0].y, 160);

    // Up to this point CLEAR_SOUND_PASSES frames have run in all, and the run is still open with
    // nothing unlocked. The frame after them ends it.
    frames(CLEAR_SOUND_PASSES - 1, 12);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_RUN);
    EXPECT_EQ(progress.unlocked[12], 0);
    // The log is not cleared between the frames, so this count means one banner in each of them.
    EXPECT_EQ(draws_of(asset.mes[0]).size(), size_t(CLEAR_SOUND_PASSES));
    EXPECT_EQ(ball_pool.balls_on_screen, 0) << "the balls have sunk out of play";
    EXPECT_EQ(progress.ball_stock, 10) << "banked once";
    EXPECT_EQ(sounds_played().size(), 1u);

    frames(1, 12);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    // Entry 12 is stage 13, the one after the cleared stage. Entry 11, stage 12 itself, is left as
    // it was.
    EXPECT_EQ(progress.unlocked[12], 1);
    EXPECT_EQ(progress.unlocked[11], 0);
    EXPECT_EQ(loop.fade_level, 0);
    EXPECT_EQ(loop.music_started, 0);
    EXPECT_EQ(progress.ball_stock, 10);
}

TEST_F(PlayRun, ClearedStageRefusesLaunches) {
    start_run(2, 7);
    // The key is pressed in the very frame that clears the stage, so the clear must already block
    // a launch there.
    loop.key_hold[KEY_Z] = 1;
    frames(1, 2);
    EXPECT_EQ(ball_pool.balls_on_screen, 0);
    EXPECT_EQ(progress.ball_stock, 7);
}

TEST_F(PlayRun, GoalBlockClearsWithPlainBlocksLeft) {
    start_run(8, 5);
    // Five ordinary blocks that the ball does not touch; without the goal block they would keep
    // the stage from being cleared.
    for (int r = 0; r < 5; ++r)
        grid_cell(10, r) = r;
    grid_cell(4, 4) = 42;
    place_ball(0, 110, 110, 2, 0);
    frames(1, 8);
    // The hit turns the goal block from 42 into 70, and clear_count reaches 361 in the same frame,
    // so the hit sound comes first and the clear sound follows at once.
    EXPECT_EQ(grid_cell(4, 4), 70);
    EXPECT_GE(run.clear_count, 361);
    std::vector<int> want = {asset.koukaonn01, asset.kuria};
    EXPECT_EQ(sounds_played(), want);
    frames(CLEAR_SOUND_PASSES, 8);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_EQ(progress.unlocked[8], 1);
}

// Stage 50 has no next stage, so nothing is unlocked. Unlike a return to the stage select, the
// hand-over keeps fade_level and music_started, because the ending music is already playing.
TEST_F(PlayRun, LastStageHandsOverToTheStaffRoll) {
    start_run(50, 7);
    loop.fade_level = 255;
    loop.music_started = 1;
    frames(CLEAR_SOUND_PASSES, 50);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_RUN);
    frames(1, 50);
    EXPECT_EQ(loop.screen_state, SCREEN_STAFF_ROLL);
    EXPECT_EQ(menu.staff_roll_y, 480);
    EXPECT_EQ(headless_music_playing(), asset.end_mid);
    std::vector<LogEntry> music = headless_log_of(LogKind::music_play);
    // One entry over all these frames shows that the music is started once, at the hand-over.
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].handle, asset.end_mid);
    EXPECT_EQ(loop.fade_level, 255);
    EXPECT_EQ(loop.music_started, 1);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(progress.unlocked[i], 0) << i;
}

// Space on the last stage's clear banner does what the banner's end does.
TEST_F(PlayRun, SpaceOnTheLastClearBannerGoesToTheStaffRoll) {
    start_run(50, 7);
    place_ball(0, 100, 300, 0, 0);
    frames(3, 50);
    loop.key_hold[KEY_SPACE] = 1;
    frames(1, 50);
    EXPECT_EQ(loop.screen_state, SCREEN_STAFF_ROLL);
    EXPECT_EQ(menu.staff_roll_y, 480);
    EXPECT_EQ(headless_music_playing(), asset.end_mid);
    // The stock of 7 plus the one banked ball. Space during play would have put the starting 7
    // back, but after a clear the banked total stands.
    EXPECT_EQ(progress.ball_stock, 8);
}

TEST_F(PlayRun, FailureReturnsWithAFreshStockAfterTheSound) {
    keep_one_block();
    // A run fails when no ball is in play and none is in stock, so the stock is 0 and the only
    // ball is placed to drop out.
    start_run(9, 0);
    place_ball(0, 100, 477, 2, 2); // lost in the first frame
    frames(1, 9);
    EXPECT_EQ(ball_pool.balls_on_screen, 0);
    EXPECT_EQ(sounds_played(), std::vector<int>{asset.game});
    EXPECT_EQ(draws_of(asset.mes[1]).size(), 1u);
    EXPECT_EQ(draws_of(asset.mes[1])[0].y, 160);
    frames(FAILURE_SOUND_PASSES - 1, 9);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_RUN);
    // The fresh stock of 15 is given only when the run ends, not when the failure begins.
    EXPECT_EQ(progress.ball_stock, 0);
    EXPECT_EQ(sounds_played().size(), 1u);
    frames(1, 9);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_EQ(progress.ball_stock, 15);
    EXPECT_EQ(loop.fade_level, 0);
    EXPECT_EQ(loop.music_started, 0);
    EXPECT_EQ(progress.unlocked[9], 0);
}

// A clear or failure sound that could not be loaded must not hold the run forever.
TEST_F(PlayRun, MissingEndSoundsEndTheRunAtOnce) {
    // A handle of -1 stands for a sound that was not loaded. Both ends are tried: the empty grid
    // clears the stage first, then a block and a stock of 0 make the second run fail.
    asset.kuria = -1;
    asset.game = -1;
    start_run(3, 4);
    frames(1, 3);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_EQ(progress.unlocked[3], 1);

    keep_one_block();
    // Starting again puts the screen back to SCREEN_STAGE_RUN, so the check below cannot pass on
    // what the first run left behind.
    start_run(3, 0);
    frames(1, 3);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_EQ(progress.ball_stock, 15);
}

TEST_F(PlayRun, ScoreStopsAtTheTopInsteadOfWrapping) {
    keep_one_block();
    start_run(3, 5);
    run.score = 2147483000;
    grid_cell(4, 4) = 12;
    place_ball(0, 107, 124, 2, 0); // the ball pass takes it into the wide bottom band
    // The 200 is the number of points the hit adds: 2147483000 + 200 = 2147483200.
    headless_queue_random({0, 200});
    frames(1, 3);
    EXPECT_EQ(run.score, 2147483200);
    // The ball is put back each time for another hit. The score goes to 2147483400 and 2147483600,
    // and the next 200 would pass 2147483647, so it stops there and the remaining hits leave it
    // unchanged.
    for (int i = 0; i < 10; ++i) {
        place_ball(0, 107, 124, 2, 0);
        headless_queue_random({0, 200});
        frames(1, 3);
    }
    EXPECT_EQ(run.score, 2147483647);
    EXPECT_EQ(progress.overall_best, 2147483647);
}

// A hand-edited save may hold any stock: launching and banking stop at the ends
// of the 32-bit range instead of wrapping round.
TEST_F(PlayRun, StockStopsAtTheEndsOfItsRange) {
    struct Case {
        const char *name;
        int32_t stock;
        bool clear; // three balls in play when the stage is cleared; else Z is pressed
        int32_t after;
    };
    // Launching takes one ball and banking adds three. INT32_MAX - 1 plus 3 would overflow, so it
    // ends at INT32_MAX; INT32_MIN cannot go lower and stays. A negative stock still launches,
    // from -1 to -2.
    const Case cases[] = {
        {"launch at the bottom", INT32_MIN, false, INT32_MIN},
        {"launch just above it", INT32_MIN + 1, false, INT32_MIN},
        {"launch from a negative stock", -1, false, -2},
        {"launch at the top", INT32_MAX, false, INT32_MAX - 1},
        {"banking at the top", INT32_MAX, true, INT32_MAX},
        {"banking just below it", INT32_MAX - 1, true, INT32_MAX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The grid outlives a run, so the block from an earlier launch case would otherwise keep
        // the banking cases from being cleared.
        clear_grid();
        if (!c.clear) keep_one_block();
        start_run(4, c.stock);
        if (c.clear) {
            for (int slot = 0; slot < 3; ++slot)
                place_ball(slot, 100 + 50 * slot, 300, 0, 0);
        }
        loop.key_hold[KEY_Z] = c.clear ? 0 : 1;
        frames(1, 4);
        loop.key_hold[KEY_Z] = 0;
        EXPECT_EQ(progress.ball_stock, c.after);
        if (!c.clear) {
            // The ball is fired even at INT32_MIN, where the stock has no room to go down.
            EXPECT_EQ(ball_pool.balls_on_screen, 1);
        }
    }
}

// Test play: 5 in stock, 10 balls fired, then the clear.
TEST_F(PlayRun, TestPlayLeavesStockAndUnlocksAloneButRaisesOverallBest) {
    keep_one_block();
    start_test_play_run(5);
    // Ten shots are twice the stock of 5, so a launch that took from the stock would show.
    for (int i = 0; i < 10; ++i) {
        loop.key_hold[i % 2 ? KEY_X : KEY_Z] = 1;
        frames(1, TEST_PLAY_STAGE);
        loop.key_hold[KEY_Z] = loop.key_hold[KEY_X] = 0;
    }
    EXPECT_EQ(progress.ball_stock, 5);
    EXPECT_GT(ball_pool.balls_on_screen, 0);
    run.score = 888;
    frames(1, TEST_PLAY_STAGE);
    EXPECT_EQ(progress.overall_best, 888);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(progress.high_scores[i], 0);
    EXPECT_EQ(text_at(125)->text, "ハイスコア");
    // text_at looks through the log, so the earlier frames are dropped to make the missing value
    // at 150 a statement about one frame.
    headless_clear_log();
    frames(1, TEST_PLAY_STAGE);
    EXPECT_EQ(text_at(150), nullptr) << "no high score of its own";

    // Emptying the last cell clears the stage. The balls still in play are not banked, so the
    // stock stays at 5 and no stage is unlocked.
    grid_cell(18, 0) = -1;
    frames(CLEAR_SOUND_PASSES + 1, TEST_PLAY_STAGE);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_EQ(progress.ball_stock, 5);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(progress.unlocked[i], 0);
}

// Test play does not use up the stock but still needs one: at 0, Z fires nothing and the run fails
// in that same frame. The failure then gives 15 balls, just as in a catalogue run.
TEST_F(PlayRun, TestPlayWithAnEmptyStockFiresNothingAndFails) {
    keep_one_block();
    start_test_play_run(0);
    loop.key_hold[KEY_Z] = 1;
    frames(1, TEST_PLAY_STAGE);
    EXPECT_EQ(ball_pool.balls_on_screen, 0);
    EXPECT_EQ(sounds_played(), std::vector<int>{asset.game});
    frames(FAILURE_SOUND_PASSES, TEST_PLAY_STAGE);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_EQ(progress.ball_stock, 15);
}

} // namespace
