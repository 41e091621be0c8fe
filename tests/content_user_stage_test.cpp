// The starter user stage the build puts into a game folder that has none: its
// source, the rule that never replaces the player's own su01.pack, and the first
// minutes of a new player, who reaches test play with Enter, Z, Z.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "play/run_state.h"
#include "tests/screens_fixture.h"
#include "tools/stagetool/stage_text.h"

namespace fs = std::filesystem;
using namespace stagetext;

namespace {

const std::string kStageDir = std::string(ZORUTEKA_SOURCE_DIR) + "/data/stages/";

Stage starter_stage() {
    bool ok = false;
    std::string legend_text = read_text_file(kStageDir + "legend.txt", ok);
    EXPECT_TRUE(ok);
    Legend legend;
    std::string error;
    EXPECT_TRUE(parse_legend(legend_text, legend, error)) << error;
    std::string text = read_text_file(kStageDir + "user.txt", ok);
    EXPECT_TRUE(ok) << "data/stages/user.txt";
    Stage stage;
    EXPECT_TRUE(parse_stage_text(text, legend, stage, error)) << error;
    return stage;
}

// Runs the build's placing step as the build runs it; answers its exit status.
int place_user_stage(const fs::path &source, const fs::path &target) {
    std::string command = std::string("\"") + ZORUTEKA_CMAKE_COMMAND + "\" -DSOURCE=\"" +
                          source.string() + "\" -DTARGET=\"" + target.string() + "\" -P \"" +
                          ZORUTEKA_SOURCE_DIR + "/cmake/place_user_stage.cmake\" > /dev/null";
    return std::system(command.c_str());
}

} // namespace

// Small and gentle: the speed and paddle of stage 1's neighbours, something to
// clear that a ball can reach, and the rows by the paddle free.
TEST(ContentUserStage, StarterIsAUserStageAtSpeedTwoAndHalfWidthFifty) {
    Stage stage = starter_stage();
    EXPECT_TRUE(stage.user_stage);
    EXPECT_EQ(stage.speed, 2);
    EXPECT_EQ(stage.half_width, 50);
    EXPECT_EQ(check_stage(stage, true), std::vector<std::string>{});
    EXPECT_EQ(unreachable_blocks(stage.grid), std::vector<std::string>{});
    int to_clear = 0;
    for (int c = 0; c < kSize; ++c)
        for (int r = 0; r < kSize; ++r) {
            to_clear += must_clear(stage.grid[cell(c, r)]) ? 1 : 0;
            if (r >= 15) {
                EXPECT_EQ(stage.grid[cell(c, r)], -1) << c << ", " << r;
            }
        }
    EXPECT_GT(to_clear, 0);
    EXPECT_EQ(stage_bytes(stage).size(), kUserStageBytes);
}

// The build writes su01.pack only where nothing stands under that name: the
// player's own stage, whatever it holds, survives every rebuild.
TEST(ContentUserStage, BuildPlacesTheStarterOnlyWhereNoneIs) {
    GameFolder folder;
    const fs::path starter = folder.dir / "starter.pack";
    const fs::path target = folder.data() / "su01.pack";
    std::vector<uint8_t> starter_bytes = stage_bytes(starter_stage());
    write_bytes(starter, starter_bytes);

    ASSERT_EQ(place_user_stage(starter, target), 0);
    EXPECT_EQ(read_bytes(target), starter_bytes) << "a fresh game folder gets the starter";

    std::vector<int32_t> words = empty_grid();
    words[cell_index(4, 4)] = 7;
    words.push_back(5);
    words.push_back(120);
    std::vector<uint8_t> players = words_to_bytes(words);
    write_bytes(target, players);
    ASSERT_EQ(place_user_stage(starter, target), 0);
    EXPECT_EQ(read_bytes(target), players) << "the player's stage is kept";

    write_bytes(target, {});
    ASSERT_EQ(place_user_stage(starter, target), 0);
    EXPECT_EQ(fs::file_size(target), 0u) << "even an empty file is the player's";

    fs::remove(target);
    fs::create_directory(target);
    ASSERT_EQ(place_user_stage(starter, target), 0);
    EXPECT_TRUE(fs::is_directory(target)) << "nor is anything else there replaced";
    EXPECT_TRUE(fs::is_empty(target));
}

// The starter compiled by this build is the source's, byte for byte.
TEST(ContentUserStage, BuiltStarterMatchesItsSource) {
#ifndef ZORUTEKA_BUILT_USER_STAGE
    GTEST_SKIP() << "the game's content is not part of this build";
#else
    const fs::path built = ZORUTEKA_BUILT_USER_STAGE;
    if (!fs::exists(built)) GTEST_SKIP() << built << " not built";
    EXPECT_EQ(read_bytes(built), stage_bytes(starter_stage()));
#endif
}

// A new player presses Enter, then Z on the title, waits three seconds and
// presses Z again: the paddle handed over at x 200 stands under the test play
// target, and test play of the starter stage begins.
TEST(ContentUserStage, NewPlayersEnterZZStartsTestPlayOfTheStarter) {
    using namespace screens_test;
    Stage stage = starter_stage();
    ScriptedGame game;
    write_bytes(game.folder.data() / "su01.pack", stage_bytes(stage));
    game.press(KEY_ENTER, TITLE_PASS);
    game.press(KEY_Z, TITLE_SHOT_PASS);
    const int second_z = TITLE_SHOT_PASS + 180;
    game.press(KEY_Z, second_z);
    const int reached = second_z + 17; // the shot climbs to the target's band
    int exit_code = game.run(reached + 60);

    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(loop.screen_state, SCREEN_TEST_PLAY);
    EXPECT_TRUE(drawn_in(asset.eee, reached));
    EXPECT_FALSE(drawn_in(asset.eee, reached - 1));
    for (int i = 0; i < kCells; ++i)
        ASSERT_EQ(stages.user_stage_buffer.grid[i], stage.grid[i]) << "cell " << i;
    EXPECT_EQ(run.run_speed, 2);
    EXPECT_EQ(run.run_half_width, 50);
    EXPECT_TRUE(message_boxes().empty()) << "a first start shows no box";
}
