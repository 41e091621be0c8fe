// The whole game from a first start without a save file: the box, the opening,
// the title, the stage select, stage 1 played and cleared, the save target, and a
// second start that finds the progress saved.
#include "tests/screens_fixture.h"

#include "play/run_state.h"

using namespace screens_test;

TEST(GameEndToEnd, FirstStartPlayStageOneSaveAndStartAgain) {
    ScriptedGame game;
    write_stage_file(catalogue_path(game.folder, 1), small_stage());

    // Opening skipped, title shot, stage select ready from pass 83.
    const int run_start = start_centred_stage(game);
    game.press(KEY_Z, run_start + 10); // launch a ball in play

    int run_screen = -1, back_pass = -1, save_fire = -1;
    int stock_at_launch = -1;
    game.at(run_start + 1, [&] { run_screen = loop.screen_state; });
    game.at(run_start + 10, [&] { stock_at_launch = progress.ball_stock; });
    game.every_pass([&](int pass) {
        if (back_pass < 0 && pass > run_start + 1 && loop.screen_state == SCREEN_STAGE_SELECT) {
            back_pass = pass; // the stage select's first pass after the run
            save_fire = back_pass + 55;
            game.mouse(save_fire - 2, 500, 300); // paddle under the save target
            game.press(KEY_Z, save_fire);
        }
    });
    EXPECT_EQ(game.run(run_start + 1000), 0);

    // The first start made fresh progress without a word (a first start is no error).
    auto boxes = message_boxes();
    // Stage 1 ran, was cleared, and the stage select came back with stage 2 open.
    EXPECT_EQ(run_screen, SCREEN_STAGE_RUN);
    EXPECT_EQ(run.run_stage, 1);
    ASSERT_GT(back_pass, 0);
    EXPECT_LT(back_pass, run_start + 600);
    EXPECT_EQ(entries(LogKind::sound, asset.kuria).size(), 1u);
    EXPECT_EQ(progress.unlocked[1], 1);
    EXPECT_EQ(menu.stage_scroll, centred_scroll_of(1));
    EXPECT_EQ(stock_at_launch, 15);
    // The save target wrote the file.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("正常にセーブされました。"), std::string::npos);
    auto saved = bytes_to_words(read_bytes(game.folder.data() / "save.pack"));
    ASSERT_EQ(saved.size(), 103u);
    EXPECT_EQ(saved[0], progress.ball_stock);
    EXPECT_EQ(saved[53], 1); // stage 1
    EXPECT_EQ(saved[54], 1); // stage 2
    EXPECT_EQ(saved[3], progress.high_scores[0]);
    const ProgressRecord saved_progress = progress;

    // A second start reads it back without a word.
    game.restart();
    EXPECT_EQ(progress.unlocked[1], 0);
    EXPECT_EQ(game.run(5), 0);
    EXPECT_TRUE(message_boxes().empty());
    EXPECT_EQ(progress.unlocked[1], 1);
    EXPECT_EQ(progress.ball_stock, saved_progress.ball_stock);
    EXPECT_EQ(progress.high_scores[0], saved_progress.high_scores[0]);
    EXPECT_EQ(progress.overall_best, saved_progress.overall_best);
}
