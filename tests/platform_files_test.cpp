// The game's own files: names found without regard to ASCII case, whole-file
// writes that either replace the old file or leave it as it was, and nothing but
// a regular file ever taken for one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "shell/progress.h"
#include "stage/stage_files.h"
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

// Whatever stands where a game file should be, only a regular file opens, and
// nothing blocks: a named pipe with nobody at the other end would otherwise hold
// the game for good in the open.
TEST(PlatformFiles, OnlyARegularFileOpens) {
    GameFolder folder;
    const fs::path target = folder.data() / "su01.pack";
    write_bytes(folder.dir / "regular", {'o', 'k'});
    struct Case {
        const char *what;
        std::function<void()> make;
        bool opens;
    } cases[] = {
        {"regular file",
         [&] {
             write_bytes(target, {'o', 'k'});
         },
         true},
        {"link to a regular file", [&] { fs::create_symlink(folder.dir / "regular", target); },
         true},
        {"folder", [&] { fs::create_directories(target / "inside"); }, false},
        {"named pipe", [&] { ASSERT_EQ(mkfifo(target.c_str(), 0600), 0); }, false},
        {"link to a folder", [&] { fs::create_directory_symlink(folder.dir, target); }, false},
        {"link to a device", [&] { fs::create_symlink("/dev/null", target); }, false},
    };
    alarm(30); // a blocking open ends the test run rather than hanging it
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target);
        c.make();
        FILE *read = open_game_file("プログラム\\su01.pack", "rb");
        EXPECT_EQ(read != nullptr, c.opens);
        if (read) std::fclose(read);
        FILE *write = open_game_file("プログラム\\su01.pack", "r+b");
        EXPECT_EQ(write != nullptr, c.opens);
        if (write) std::fclose(write);
        EXPECT_EQ(write_game_file("プログラム\\su01.pack", "new", 3), c.opens);
        if (!c.opens) {
            EXPECT_FALSE(fs::is_regular_file(target)); // left as it was
            EXPECT_EQ(open_game_file("プログラム\\su01.pack", "wb"), nullptr);
        }
    }
    alarm(0);
}

// The same at the game's level: a pipe or a folder at the save file and the user
// stage counts as no file, and start-up goes on.
TEST(PlatformFiles, GameTakesPipesAndFoldersForMissingFiles) {
    alarm(30);
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        GameFolder folder;
        fresh_game();
        for (const char *name : {"save.pack", "su01.pack"}) {
            if (pipe)
                ASSERT_EQ(mkfifo((folder.data() / name).c_str(), 0600), 0);
            else
                fs::create_directories(folder.data() / name);
        }
        // Nothing can be saved over a pipe or a folder, so the progress stays
        // unsaved: the run is ended from outside, which asks nothing.
        headless_set_script([](int pass, HeadlessInput &in) { in.end_program = pass == 2; });
        EXPECT_EQ(game_main(), 0);
        auto boxes = headless_log_of(LogKind::message_box);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].text.rfind("エラー\nセーブデータが不正か、セーブデータが存在しません。"
                                      "データを初期化します。",
                                      0),
                  0u)
            << boxes[0].text;
        // Left where it is: a pipe or a folder is never moved or written over.
        EXPECT_TRUE(pipe ? fs::is_fifo(folder.data() / "save.pack")
                         : fs::is_directory(folder.data() / "save.pack"));
        EXPECT_EQ(progress.ball_stock, 15);
        EXPECT_EQ(progress.unlocked[0], 1);
        EXPECT_FALSE(load_user_stage());
    }
    alarm(0);
}

// One fixed temporary name: however many saves are cut short, at most one
// temporary file is ever left, and the next save takes its place.
TEST(PlatformFiles, InterruptedSavesLeaveAtMostOneTemporaryFile) {
    GameFolder folder;
    write_bytes(folder.data() / "save.pack.tmp", {'o', 'l', 'd', ' ', 'j', 'u', 'n', 'k'});
    const std::vector<uint8_t> record(412, 7);
    for (int round = 0; round < 30; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                write_game_file("プログラム\\save.pack", record.data(), record.size());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + 997 * round));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    auto names = names_in(folder.data());
    names.erase(std::remove(names.begin(), names.end(), "protect"), names.end());
    names.erase(std::remove(names.begin(), names.end(), "save.pack.tmp"), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"save.pack"}));
    EXPECT_EQ(read_bytes(folder.data() / "save.pack"), record);

    ASSERT_TRUE(write_game_file("プログラム\\save.pack", "done", 4));
    EXPECT_EQ(names_in(folder.data()), (std::vector<std::string>{"protect", "save.pack"}));
}

} // namespace
