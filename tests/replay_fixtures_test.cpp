// The recorded games under tests/replays/ still play as they were recorded: the
// same end state and the same bytes in the player's files. The stage files are
// made from data/stages/ here, so the check needs no built content (the replay
// hands the game its recorded picture and sound handles).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/stage_catalogue.h"
#include "tests/test_support.h"
#include "tools/replay/replay_run.h"
#include "tools/stagetool/stage_text.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = ZORUTEKA_SOURCE_DIR;

// Compiles the 50 catalogue stages into the folder's data folder, named as the
// catalogue names them.
void make_stage_files(const fs::path &data) {
    bool ok = false;
    std::string error;
    stagetext::Legend legend;
    ASSERT_TRUE(stagetext::parse_legend(
        stagetext::read_text_file((kSource / "data/stages/legend.txt").string(), ok), legend,
        error))
        << error;
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.txt", n);
        std::string text = stagetext::read_text_file((kSource / "data/stages" / name).string(), ok);
        ASSERT_TRUE(ok) << name;
        stagetext::Stage stage;
        ASSERT_TRUE(stagetext::parse_stage_text(text, legend, stage, error)) << name << error;
        std::string file = catalogue_row(n).file;
        write_bytes(data / file.substr(file.find('\\') + 1), stagetext::stage_bytes(stage));
    }
}

class ReplayFixture : public testing::TestWithParam<const char *> {};

} // namespace

TEST_P(ReplayFixture, PlaysAsRecorded) {
    const fs::path replay = kSource / "tests/replays" / (std::string(GetParam()) + ".zrp");
    const fs::path expected_path =
        kSource / "tests/replays" / (std::string(GetParam()) + ".expected");
    ASSERT_TRUE(fs::exists(replay)) << replay;
    std::ifstream in(expected_path);
    ASSERT_TRUE(in) << expected_path;
    std::stringstream expected;
    expected << in.rdbuf();

    GameFolder folder;
    make_stage_files(folder.data());
    ReplayRun run = run_replay(replay.string(), folder.dir);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_TRUE(run.report.same()) << describe_run(run);
    // The whole of the results at once: on a change the message is the new file.
    EXPECT_EQ(expected_text(run), expected.str()) << describe_run(run);
}

INSTANTIATE_TEST_SUITE_P(Recorded, ReplayFixture,
                         testing::Values("first_start", "stage_failed", "editor",
                                         "stage50_staff_roll"));

// The tool is given either the game folder or its data folder, and copies the
// same stages either way (never the player's own files).
TEST(ReplayGameFolder, TheGameFolderAndItsDataFolderBothServe) {
    GameFolder folder;
    write_bytes(folder.data() / "su01.idb", {1, 2, 3});
    write_bytes(folder.data() / "save.pack", {9});
    for (const fs::path &given : {folder.dir, folder.data()}) {
        fs::path copy = copy_game_folder(given);
        ASSERT_FALSE(copy.empty()) << given;
        EXPECT_TRUE(fs::exists(copy / "プログラム" / "su01.idb")) << given;
        EXPECT_FALSE(fs::exists(copy / "プログラム" / "save.pack")) << given;
        EXPECT_FALSE(fs::exists(copy / "プログラム" / "プログラム")) << given;
        fs::remove_all(copy);
    }
}
