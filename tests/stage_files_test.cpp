// Stage files: catalogue stages read column by column with their marker, the
// user stage written and read back.
#include <gtest/gtest.h>

#include "stage/stage_files.h"
#include "state/loop_state.h"
#include "tests/test_support.h"

namespace {

struct StageFileTest : testing::Test {
    GameFolder folder;
    // GameFolder is a member, so it has already moved the process into its temporary folder when
    // this runs; the relative paths in each test resolve there.
    void SetUp() override { fresh_game(); }
};

// Runs the game and, in its second pass, loads the given stage file.
int run_and_load(const char *game_path) {
    // The load happens inside a running pass, as it would in play. A good load lets the game go on
    // to pass 3, where the window closes and the result is 0; a failed one ends the game in pass
    // 2.
    headless_set_script([game_path](int pass, HeadlessInput &in) {
        if (pass == 2) load_stage_file(game_path);
        in.close_window = pass == 3;
    });
    return game_main();
}

std::vector<int32_t> numbered_grid() {
    std::vector<int32_t> grid(361);
    // Each cell's value tells its place in the file, wrapping at 100: index 19 holds 19 and index
    // 360 holds 60.
    for (int i = 0; i < 361; ++i)
        grid[i] = i % 100;
    return grid;
}

TEST_F(StageFileTest, AStageLoadsColumnByColumn) {
    write_stage_file(folder.data() / "pur.dat", numbered_grid(), 1);
    EXPECT_EQ(run_and_load("プログラム\\pur.dat"), 0);
    EXPECT_EQ(stages.play_grid[cell_index(0, 0)], 0);
    EXPECT_EQ(stages.play_grid[cell_index(0, 1)], 1);
    // A column is 19 cells, so file index 19 is the top of the second column. Row-by-row reading
    // would give 1 here.
    EXPECT_EQ(stages.play_grid[cell_index(1, 0)], 19);
    EXPECT_EQ(stages.play_grid[cell_index(18, 18)], 360 % 100);
    // One load fills the editor's grid as well as the grid being played.
    EXPECT_EQ(stages.editor.editor_grid[cell_index(1, 0)], 19);
}

TEST_F(StageFileTest, TheMarkerMustBeOne) {
    for (int32_t marker : {0, 2, -1}) {
        SCOPED_TRACE(marker);
        // Starts each marker from program-start state, so a marker kept from an earlier load
        // cannot decide the result.
        fresh_game();
        write_stage_file(folder.data() / "pur.dat", numbered_grid(), marker);
        EXPECT_EQ(run_and_load("プログラム\\pur.dat"), 1);
        auto boxes = headless_log_of(LogKind::message_box);
        // Stops here when no box was shown, since back() on an empty list is undefined.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text,
                  "エラー\nプログラムデータが破損しているか、プログラムデータが存在しません。"
                  "もう一度ダウンロードしなおしてください。 ゾルテカを終了します。");
        EXPECT_EQ(boxes.back().icon, BOX_ERROR);
        EXPECT_EQ(headless_pass(), 2); // ended inside the pass
    }
}

TEST_F(StageFileTest, AMissingStageFileEndsTheProgram) {
    EXPECT_EQ(run_and_load("プログラム\\nothing.dat"), 1);
}

TEST_F(StageFileTest, OnlyTheFirst1448BytesAreRead) {
    // 361 cells and the marker are 362 words, 362 * 4 = 1448 bytes, so 777 lies just past what is
    // read.
    auto grid = numbered_grid();
    grid.push_back(1);   // marker
    grid.push_back(777); // ignored tail
    // Written directly because write_stage_file cuts its grid to 361 cells and would drop the
    // tail.
    write_bytes(folder.data() / "L11.dat", words_to_bytes(grid));
    EXPECT_EQ(run_and_load("プログラム\\L11.dat"), 0);
    EXPECT_EQ(stages.play_grid[360], 360 % 100);
}

TEST_F(StageFileTest, AShortFileKeepsTheLastMarker) {
    // Nothing loaded before: the marker is still 0 and the short file fails.
    write_bytes(folder.data() / "s4.dat", words_to_bytes(std::vector<int32_t>(10, 3)));
    EXPECT_EQ(run_and_load("プログラム\\s4.dat"), 1);
    // After a good load the marker stays 1, so the same short file passes.
    fresh_game();
    write_stage_file(folder.data() / "pur.dat", numbered_grid(), 1);
    // Both loads must share one game: a fresh_game between them would clear the marker this test
    // relies on.
    headless_set_script([](int pass, HeadlessInput &in) {
        if (pass == 2) load_stage_file("プログラム\\pur.dat");
        if (pass == 3) load_stage_file("プログラム\\s4.dat");
        in.close_window = pass == 4;
    });
    EXPECT_EQ(game_main(), 0);
    // The short file's ten words replace cells 0 to 9 only; cell 10 still holds the 10 from
    // pur.dat.
    EXPECT_EQ(stages.play_grid[0], 3);
    EXPECT_EQ(stages.play_grid[10], 10);
}

TEST_F(StageFileTest, AUserStageIsSavedAndLoadedBack) {
    // Values run from 0 to 56; cell 20 gets 260 % 57 = 32.
    for (int i = 0; i < 361; ++i)
        stages.editor.editor_grid[i] = (i * 13) % 57;
    stages.user_stage_buffer.speed = 3;
    stages.user_stage_buffer.half_width = 50;
    save_user_stage();
    auto words = bytes_to_words(read_bytes(folder.data() / "su01.pack"));
    // 361 cells, then the speed at index 361 and the half width at 362. The count is asserted
    // before those indices are read.
    ASSERT_EQ(words.size(), 363u);
    EXPECT_EQ(words[361], 3);
    EXPECT_EQ(words[362], 50);
    EXPECT_EQ(words[20], (20 * 13) % 57);
    EXPECT_EQ(stages.editor.valid_marker, 1);
    EXPECT_EQ(headless_log_of(LogKind::message_box).back().text,
              "セーブ\n正常にセーブされました。");

    // Clears the buffer, so the values checked below can only come from the file.
    fresh_game();
    ASSERT_TRUE(load_user_stage());
    EXPECT_EQ(stages.user_stage_buffer.speed, 3);
    EXPECT_EQ(stages.user_stage_buffer.half_width, 50);
    EXPECT_EQ(stages.user_stage_buffer.grid[20], (20 * 13) % 57);
}

TEST_F(StageFileTest, AMissingUserStageIsReportedToTheCaller) {
    EXPECT_FALSE(load_user_stage());
    // The false result is the only signal; load_user_stage shows no box of its own.
    EXPECT_TRUE(headless_log_of(LogKind::message_box).empty());
}

// A hand-edited user stage cannot hand play a speed or a paddle it cannot run.
TEST_F(StageFileTest, UserStageSettingsAreBroughtIntoRange) {
    struct Case {
        int32_t speed, half_width, want_speed, want_half_width;
    };
    // Speed is held to 1..7 and half width to 0..190: 8 and 191 become 7 and 190, while the end
    // values themselves pass unchanged.
    for (Case c : {Case{0, -5, 1, 0}, Case{-9, 1000000, 1, 190}, Case{8, 191, 7, 190},
                   Case{7, 190, 7, 190}, Case{1, 0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.half_width);
        std::vector<int32_t> words(361, -1);
        words.push_back(c.speed);
        words.push_back(c.half_width);
        write_bytes(folder.data() / "su01.pack", words_to_bytes(words));
        ASSERT_TRUE(load_user_stage());
        EXPECT_EQ(stages.user_stage_buffer.speed, c.want_speed);
        EXPECT_EQ(stages.user_stage_buffer.half_width, c.want_half_width);
    }
}

TEST_F(StageFileTest, AFailedUserStageSaveSaysSo) {
    // A folder in the file's place cannot be replaced by a file.
    std::filesystem::create_directory(folder.data() / "su01.pack");
    // The failure is seen only through the last message box.
    save_user_stage();
    EXPECT_EQ(headless_log_of(LogKind::message_box).back().text,
              "エラー\nセーブできませんでした。");
}

} // namespace
