// Started from a folder without the data folder, the game uses the one beside its
// executable; the command line's files still name what the player typed.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/game_folder.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

// An empty result covers two situations: the start folder already holds the data folder, or
// neither place does. A path comes back only when the executable's folder has to stand in.
TEST(GameFolder, TheDataFolderIsLookedForHereThenBesideTheExecutable) {
    GameFolder game; // game.dir holds プログラム
    fs::path elsewhere = game.dir / "elsewhere";
    fs::create_directories(elsewhere / "sub");
    // Only the path matters: the test creates no such file, and its folder part is what the second
    // case expects back.
    const std::string exe = (game.dir / "zoruteka").string();
    struct Case {
        const char *name;
        std::string here, executable, expected;
    };
    const Case cases[] = {
        {"started in the game folder", game.dir.string(), exe, ""},
        {"started elsewhere", elsewhere.string(), exe, game.dir.string()},
        {"elsewhere holds its own data folder", game.dir.string(),
         (elsewhere / "sub" / "zoruteka").string(), ""},
        {"neither holds one", elsewhere.string(), (elsewhere / "sub" / "zoruteka").string(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(game_folder_beside(c.here, c.executable), c.expected);
    }
}

// The list is rewritten in place for both spellings of a value: games/a.zrp and the text after
// --replay= are joined to /home/p, while /tmp/c.zrp is already absolute and stays. The 2 after
// --scale is no file, so it stays too.
TEST(GameFolder, FileValuesBecomeAbsoluteFromWhereThePlayerWas) {
    std::vector<std::string> args = {"zoruteka",       "--record", "games/a.zrp", "--scale", "2",
                                     "--replay=b.zrp", "--record", "/tmp/c.zrp",  "--smooth"};
    file_values_from("/home/p", args, game_options, game_option_count);
    EXPECT_EQ(args, (std::vector<std::string>{"zoruteka", "--record", "/home/p/games/a.zrp",
                                              "--scale", "2", "--replay=/home/p/b.zrp", "--record",
                                              "/tmp/c.zrp", "--smooth"}));
}
