// The catalogue stages' text sources and the stage tool's text and file logic.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/stage_catalogue.h"
#include "stage/stage_files.h"
#include "tests/test_support.h"
#include "tools/stagetool/stage_text.h"

using namespace stagetext;

namespace {

const std::string kStageDir = std::string(ZORUTEKA_SOURCE_DIR) + "/data/stages/";

Legend source_legend() {
    bool ok = false;
    std::string text = read_text_file(kStageDir + "legend.txt", ok);
    EXPECT_TRUE(ok);
    Legend legend;
    std::string error;
    EXPECT_TRUE(parse_legend(text, legend, error)) << error;
    return legend;
}

std::string source_path(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.txt", n);
    return kStageDir + name;
}

// A stage text with every row empty except the given ones.
std::string map_text(const std::vector<std::pair<int, std::string>> &rows,
                     const std::string &after = "") {
    std::string text = "title: fixture\n";
    for (int r = 0; r < kSize; ++r) {
        std::string row(kSize, '.');
        for (const auto &[index, content] : rows)
            if (index == r) row = content;
        text += row + "\n";
    }
    return text + after;
}

Stage parsed(const std::string &text, const Legend &legend) {
    Stage stage;
    std::string error;
    EXPECT_TRUE(parse_stage_text(text, legend, stage, error)) << error;
    return stage;
}

} // namespace

TEST(ContentStagesLegend, OffersOneCharacterForEveryPlaceableCode) {
    Legend legend = source_legend();
    for (int code = -1; code <= 56; ++code)
        EXPECT_TRUE(legend.char_of.count(code)) << "no character for code " << code;
    EXPECT_EQ(legend.code_of.at('.'), -1);
    EXPECT_EQ(legend.code_of.at('0'), 0);
    EXPECT_EQ(legend.code_of.at('J'), 19);
    EXPECT_EQ(legend.code_of.at('a'), 20);
    EXPECT_EQ(legend.code_of.at('K'), 30);
    EXPECT_EQ(legend.code_of.at('*'), 42);
}

TEST(ContentStagesLegend, RejectsDuplicatesAndReservedCharacters) {
    Legend legend;
    std::string error;
    EXPECT_FALSE(parse_legend(". -1\nx 3\nx 4\n", legend, error));
    EXPECT_FALSE(parse_legend(". -1\ny 3\nz 3\n", legend, error));
    EXPECT_FALSE(parse_legend(". -1\nx three\n", legend, error));
    EXPECT_FALSE(parse_legend("x 3\n", legend, error)) << "the empty cell needs a character";
    EXPECT_FALSE(parse_legend(". -1\nxy 3\n", legend, error));
}

// Every catalogue source compiles into a valid 1448-byte stage file, stays inside
// the catalogue area, has nothing walled in and survives the trip through the file
// and back to text.
TEST(ContentStages, EverySourceCompilesChecksAndRoundTrips) {
    Legend legend = source_legend();
    int found = 0;
    for (int n = 1; n <= 50; ++n) {
        bool ok = false;
        std::string text = read_text_file(source_path(n), ok);
        if (!ok) continue;
        ++found;
        SCOPED_TRACE("stage " + std::to_string(n));
        Stage stage = parsed(text, legend);
        EXPECT_FALSE(stage.title.empty());
        EXPECT_FALSE(stage.user_stage);
        EXPECT_EQ(check_stage(stage, true), std::vector<std::string>{});
        EXPECT_EQ(unreachable_blocks(stage.grid), std::vector<std::string>{});

        std::vector<uint8_t> bytes = stage_bytes(stage);
        ASSERT_EQ(bytes.size(), kStageFileBytes);
        EXPECT_EQ(bytes_to_words(bytes).back(), 1);
        Stage back;
        std::string error;
        ASSERT_TRUE(read_stage_bytes(bytes, FileKind::Guess, back, error)) << error;
        EXPECT_EQ(back.grid, stage.grid);
        EXPECT_EQ(back.marker, 1);
        back.title = stage.title;
        Stage again = parsed(format_stage_text(back, legend), legend);
        EXPECT_EQ(again.grid, stage.grid);
        EXPECT_EQ(again.title, stage.title);
    }
    EXPECT_GE(found, 10);
}

// A stage that starts cleared, or whose clearing blocks sit by the paddle, is a
// design slip: every stage has something to clear (or a goal) and keeps the three
// rows above the paddle free.
TEST(ContentStages, EveryStageHasWorkAndLeavesThePaddleRoom) {
    Legend legend = source_legend();
    for (int n = 1; n <= 50; ++n) {
        bool ok = false;
        std::string text = read_text_file(source_path(n), ok);
        if (!ok) continue;
        SCOPED_TRACE("stage " + std::to_string(n));
        Stage stage = parsed(text, legend);
        int to_clear = 0, goals = 0;
        for (int c = 0; c < kSize; ++c)
            for (int r = 0; r < kSize; ++r) {
                int32_t code = stage.grid[cell(c, r)];
                to_clear += must_clear(code) ? 1 : 0;
                goals += code == 42 ? 1 : 0;
                if (r >= 15) {
                    EXPECT_EQ(code, -1) << "block at (" << c << ", " << r << ") by the paddle";
                }
            }
        EXPECT_GT(to_clear + goals, 0);
    }
}

// The game itself reads every compiled stage into the grid the text shows.
TEST(ContentStages, TheGameLoadsEveryCompiledStageAsWritten) {
    Legend legend = source_legend();
    GameFolder folder;
    for (int n = 1; n <= 50; ++n) {
        bool ok = false;
        std::string text = read_text_file(source_path(n), ok);
        if (!ok) continue;
        SCOPED_TRACE("stage " + std::to_string(n));
        Stage stage = parsed(text, legend);
        write_bytes(folder.data() / "stage.dat", stage_bytes(stage));
        fresh_game();
        headless_set_script([](int pass, HeadlessInput &in) {
            if (pass == 2) load_stage_file("プログラム\\stage.dat");
            in.close_window = pass == 3;
        });
        ASSERT_EQ(game_main(), 0);
        for (int i = 0; i < kCells; ++i)
            ASSERT_EQ(stages.play_grid[i], stage.grid[i]) << "cell " << i;
    }
}

// The files the build put into the game folder, one per catalogue row under the
// name the stage select opens, each read by the game's own loader: marker 1 and
// the grid of that stage's source (a name given to the wrong source shows here).
TEST(ContentStages, EveryBuiltCatalogueFileLoadsThroughTheGame) {
#ifndef ZORUTEKA_GAME_DATA_DIR
    GTEST_SKIP() << "the game's content is not part of this build";
#else
    const std::filesystem::path built = ZORUTEKA_GAME_DATA_DIR;
    if (!std::filesystem::exists(built / "ste20.dat"))
        GTEST_SKIP() << "stages not built in " << built;
    Legend legend = source_legend();
    GameFolder folder;
    for (int n = 1; n <= 50; ++n) {
        std::string file = catalogue_row(n).file;
        std::string name = file.substr(file.find('\\') + 1);
        ASSERT_TRUE(std::filesystem::is_regular_file(built / name))
            << "stage " << n << ": " << name;
        std::filesystem::copy_file(built / name, folder.data() / name);
    }

    fresh_game();
    int loaded = 0;
    headless_set_script([&](int pass, HeadlessInput &in) {
        // Stage n is read in pass n + 1, over a marker left at 0, so that a short
        // file could not pass on the marker of the stage before it.
        int n = pass - 1;
        if (n >= 1 && n <= 50) {
            SCOPED_TRACE("stage " + std::to_string(n));
            stages.editor.valid_marker = 0;
            load_stage_file(catalogue_row(n).file); // ends the game unless the marker is 1
            EXPECT_EQ(stages.editor.valid_marker, 1);
            bool ok = false;
            Stage source = parsed(read_text_file(source_path(n), ok), legend);
            for (int i = 0; i < kCells; ++i)
                ASSERT_EQ(stages.play_grid[i], source.grid[i]) << "cell " << i;
            ++loaded;
        }
        in.close_window = pass == 52;
    });
    EXPECT_EQ(game_main(), 0);
    EXPECT_EQ(loaded, 50);
#endif
}

TEST(ContentStages, AllFiftySourcesArePresent) {
    for (int n = 1; n <= 50; ++n)
        EXPECT_TRUE(std::filesystem::exists(source_path(n))) << source_path(n);
}

// The file stores the grid column by column: the first value is cell (0, 0), the
// second (0, 1), the twentieth (1, 0).
TEST(StageText, StoresTheGridColumnByColumn) {
    Legend legend = source_legend();
    Stage stage =
        parsed(map_text({{0, "13................."}, {1, "2.................."}}), legend);
    std::vector<int32_t> words = bytes_to_words(stage_bytes(stage));
    ASSERT_EQ(words.size(), 362u);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(words[19], 3);
    EXPECT_EQ(words[2], -1);
    EXPECT_EQ(words[361], 1);

    Stage back;
    std::string error;
    ASSERT_TRUE(read_stage_bytes(stage_bytes(stage), FileKind::Catalogue, back, error));
    std::string text = format_stage_text(back, legend);
    EXPECT_NE(text.find("\n13.................\n2..................\n"), std::string::npos) << text;
}

// su01.pack: the grid, then speed and half-width, no marker. Codes without a
// legend character come back as '#' cells and compile to the same bytes.
TEST(StageText, DecompilesAUserStageAndBuildsItAgain) {
    Legend legend = source_legend();
    std::vector<int32_t> words = empty_grid();
    words[cell(1, 1)] = 0;
    words[cell(16, 17)] = 56;
    words[cell(3, 4)] = 71;
    words.push_back(3);
    words.push_back(50);
    std::vector<uint8_t> bytes = words_to_bytes(words);
    ASSERT_EQ(bytes.size(), kUserStageBytes);

    Stage stage;
    std::string error;
    ASSERT_TRUE(read_stage_bytes(bytes, FileKind::Guess, stage, error)) << error;
    EXPECT_TRUE(stage.user_stage);
    EXPECT_EQ(stage.speed, 3);
    EXPECT_EQ(stage.half_width, 50);
    stage.title = "user stage";
    std::string text = format_stage_text(stage, legend);
    EXPECT_NE(text.find("speed: 3\nhalf_width: 50\n"), std::string::npos) << text;
    EXPECT_NE(text.find("cell: 3 4 71\n"), std::string::npos) << text;

    Stage again = parsed(text, legend);
    EXPECT_TRUE(again.user_stage);
    EXPECT_EQ(stage_bytes(again), bytes);
    // 71 is no code the editor can place: the check says so.
    EXPECT_EQ(check_stage(again, false).size(), 1u);
}

TEST(StageText, ReadsOnlyTheFirst1448BytesOfALongerStageFile) {
    std::vector<int32_t> words = empty_grid();
    words[cell(2, 3)] = 5;
    words.push_back(1);
    words.push_back(77);
    words.push_back(78);
    Stage stage;
    std::string error;
    ASSERT_TRUE(read_stage_bytes(words_to_bytes(words), FileKind::Guess, stage, error));
    EXPECT_FALSE(stage.user_stage);
    EXPECT_EQ(stage.marker, 1);
    EXPECT_EQ(stage.grid[cell(2, 3)], 5);

    words.resize(300);
    EXPECT_FALSE(read_stage_bytes(words_to_bytes(words), FileKind::Guess, stage, error));
}

TEST(StageText, RejectsMalformedSources) {
    Legend legend = source_legend();
    struct Case {
        const char *why;
        std::string text;
    };
    const Case cases[] = {
        {"no title", map_text({}).substr(15)},
        {"short row", map_text({{3, ".1......"}})},
        {"unknown character", map_text({{3, ".1.....{..........."}})},
        {"'#' without its cell line", map_text({{3, ".#................."}})},
        {"cell line for a cell not marked '#'", map_text({}, "cell: 2 2 71\n")},
        {"speed without half-width", map_text({}, "speed: 2\n")},
        {"stray text after the map", map_text({}, "hello\n")},
        {"too few rows", "title: x\n...................\n"},
    };
    for (const Case &c : cases) {
        Stage stage;
        std::string error;
        EXPECT_FALSE(parse_stage_text(c.text, legend, stage, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

TEST(StageText, CheckFindsMarkerCodeAndBorderFaults) {
    Legend legend = source_legend();
    Stage good =
        parsed(map_text({{1, ".1..............2.."}, {17, ".3................."}}), legend);
    EXPECT_TRUE(check_stage(good, false).empty()) << "row 17 is open in the editor";
    EXPECT_EQ(check_stage(good, true).size(), 1u) << "but not in the catalogue";

    const std::pair<int, int> border[] = {{0, 5}, {17, 5}, {18, 5}, {5, 0}, {5, 18}};
    for (auto [c, r] : border) {
        Stage stage = good;
        stage.grid[cell(c, r)] = 3;
        EXPECT_EQ(check_stage(stage, false).size(), 1u) << c << ", " << r;
    }
    Stage marker = good;
    marker.marker = 0;
    EXPECT_EQ(check_stage(marker, false).size(), 1u);
    Stage ghost = good;
    ghost.grid[cell(4, 4)] = 57;
    EXPECT_EQ(check_stage(ghost, false).size(), 1u);
    Stage user = good;
    user.user_stage = true;
    user.speed = 8;
    user.half_width = 191;
    EXPECT_EQ(check_stage(user, false).size(), 2u);
}

TEST(StageText, FindsBlocksWalledInByHardBlocks) {
    Legend legend = source_legend();
    Stage open = parsed(
        map_text(
            {{4, "....AAA............"}, {5, "....A1A............"}, {6, "....A.A............"}}),
        legend);
    EXPECT_TRUE(unreachable_blocks(open.grid).empty());
    Stage closed = open;
    closed.grid[cell(5, 6)] = 10;
    EXPECT_EQ(unreachable_blocks(closed.grid).size(), 1u);
    // A breakable wall is no wall: the ball breaks its way in.
    Stage soft = open;
    soft.grid[cell(5, 6)] = 3;
    EXPECT_TRUE(unreachable_blocks(soft.grid).empty());
    // A black hole swallows whatever would pass.
    Stage hole = open;
    hole.grid[cell(5, 6)] = 44;
    EXPECT_EQ(unreachable_blocks(hole.grid).size(), 1u);
    // A goal nobody can touch is as much a slip as a block nobody can break.
    Stage vault = closed;
    vault.grid[cell(5, 5)] = 42;
    EXPECT_EQ(unreachable_blocks(vault.grid).size(), 1u);
}
