// The game's own files: names found without regard to ASCII case, and whole-file
// writes that either replace the old file or leave it as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(FILE *f) {
    std::string s;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

std::vector<std::string> names_in(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PlatformFiles, ReadingFindsANameThatDiffersOnlyInCase) {
    GameFolder folder;
    fs::create_directories(folder.data() / "Stages");
    write_bytes(folder.data() / "Stages" / "Su01.Pack", {'o', 'k'});
    for (const char *p : {"プログラム\\Stages\\Su01.Pack", "プログラム\\stages\\su01.pack",
                          "プログラム\\STAGES\\SU01.PACK", "プログラム/stages/su01.pack"}) {
        FILE *f = open_game_file(p, "rb");
        ASSERT_NE(f, nullptr) << p;
        EXPECT_EQ(read_all(f), "ok");
    }
    EXPECT_EQ(open_game_file("プログラム\\stages\\su02.pack", "rb"), nullptr);
    EXPECT_EQ(open_game_file("プログラム\\missing\\su01.pack", "rb"), nullptr);
    EXPECT_EQ(open_game_file("", "rb"), nullptr);
}

TEST(PlatformFiles, WritingUsesTheFileOfAnotherCaseOrCreatesTheExactName) {
    GameFolder folder;
    write_bytes(folder.data() / "SAVE.PACK", {'o', 'l', 'd'});
    FILE *f = open_game_file("プログラム\\save.pack", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(names_in(folder.data()), (std::vector<std::string>{"SAVE.PACK", "protect"}));
    EXPECT_EQ(read_bytes(folder.data() / "SAVE.PACK"), (std::vector<uint8_t>{'n', 'e', 'w'}));

    ASSERT_TRUE(write_game_file("プログラム\\save.pack", "abcd", 4));
    EXPECT_EQ(read_bytes(folder.data() / "SAVE.PACK"), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    ASSERT_TRUE(write_game_file("プログラム\\su01.pack", "xy", 2));
    EXPECT_EQ(names_in(folder.data()),
              (std::vector<std::string>{"SAVE.PACK", "protect", "su01.pack"}));
}

TEST(PlatformFiles, FailedWriteLeavesTheOldFileAndNoTemporary) {
    GameFolder folder;
    // The folder on the way does not exist.
    EXPECT_FALSE(write_game_file("プログラム\\nowhere\\save.pack", "abcd", 4));
    EXPECT_FALSE(fs::exists(folder.data() / "nowhere"));
    // The target cannot be replaced (a folder stands where the file should be).
    fs::create_directories(folder.data() / "save.pack" / "inside");
    EXPECT_FALSE(write_game_file("プログラム\\save.pack", "abcd", 4));
    EXPECT_TRUE(fs::is_directory(folder.data() / "save.pack" / "inside"));
    EXPECT_EQ(names_in(folder.data()), (std::vector<std::string>{"protect", "save.pack"}));
}

TEST(PlatformFiles, FailedWriteInAReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    GameFolder folder;
    write_bytes(folder.data() / "save.pack", {'o', 'l', 'd'});
    fs::permissions(folder.data(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(write_game_file("プログラム\\save.pack", "abcd", 4));
    fs::permissions(folder.data(), fs::perms::owner_all);
    EXPECT_EQ(read_bytes(folder.data() / "save.pack"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(names_in(folder.data()), (std::vector<std::string>{"protect", "save.pack"}));
}

} // namespace
