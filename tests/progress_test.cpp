// The save file: first start, reading back, short and long files, save, reset,
// and a save that fails half-way.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "shell/progress.h"
#include "tests/test_support.h"

namespace {

std::vector<int32_t> fresh_progress_words() {
    std::vector<int32_t> words(103, 0);
    words[0] = 15; // stock
    words[1] = 1;  // reserved
    words[53] = 1; // stage 1 unlocked
    return words;
}

std::vector<std::string> boxes() {
    std::vector<std::string> texts;
    for (const LogEntry &e : headless_log_of(LogKind::message_box))
        texts.push_back(e.text);
    return texts;
}

// Starts the game and ends it after the first pass (as a signal would: no question).
int start_and_close() {
    headless_set_script([](int pass, HeadlessInput &in) { in.end_program = pass == 2; });
    return game_main();
}

// Runs `body` where the save file (made unreadable to others here) cannot be
// read: in a child process as the unprivileged user "nobody" when we are root
// (root reads every file), else here with the file's read permission taken away.
// Answers body's result; -2 when no unprivileged user can be had.
int run_as_unprivileged_user(const GameFolder &folder, const std::function<int()> &body) {
    namespace fs = std::filesystem;
    const fs::path save = folder.data() / "save.pack";
    if (geteuid() != 0) {
        fs::permissions(save, fs::perms::none);
        int code = body();
        fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
        return code;
    }
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
    for (const fs::path &p : {folder.dir, folder.data()})
        fs::permissions(p, fs::perms::all);
    pid_t child = fork();
    if (child == 0) {
        alarm(60); // a child that hangs fails the test instead of stopping the suite
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(98);
        _exit(body() & 0xFF);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 98 ? -2 : WEXITSTATUS(status);
}

struct ProgressTest : testing::Test {
    GameFolder folder;
    std::filesystem::path save() const { return folder.data() / "save.pack"; }
    void SetUp() override { fresh_game(); }
};

// A first start is not an error: no "エラー" box, only the fresh record and its box.
TEST_F(ProgressTest, FirstStartWithoutASaveFileMakesTheFreshRecordWithoutAnError) {
    EXPECT_EQ(start_and_close(), 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"初期化\nデータが初期化されました。"}));
    EXPECT_EQ(headless_log_of(LogKind::message_box)[0].icon, BOX_INFORMATION);
    auto bytes = read_bytes(save());
    ASSERT_EQ(bytes.size(), 412u);
    EXPECT_EQ(bytes_to_words(bytes), fresh_progress_words());
    EXPECT_EQ(progress.ball_stock, 15);
    EXPECT_EQ(progress.unlocked[0], 1);
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "save.pack.damaged"));
    EXPECT_FALSE(progress_unsaved());
}

// A save file that is there but cannot be read: the boxes as ever, and what stood
// there is kept aside (one copy, replaced each time) before the fresh one is written.
TEST_F(ProgressTest, ASaveFileThatCannotBeReadIsKeptAsideBeforeTheReset) {
    const std::vector<std::string> error_then_reset = {
        "エラー\nセーブデータが不正か、セーブデータが存在しません。データを初期化します。",
        "初期化\nデータが初期化されました。"};
    const auto damaged = folder.data() / "save.pack.damaged";

    // A folder in its place is not a save: left where it is, and the fresh record
    // cannot be written over it (the player is told).
    std::filesystem::create_directories(save() / "inside");
    EXPECT_EQ(start_and_close(), 0);
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{error_then_reset[0], "エラー\nセーブできませんでした。",
                                        error_then_reset[1]}));
    EXPECT_TRUE(std::filesystem::is_directory(save() / "inside"));
    EXPECT_FALSE(std::filesystem::exists(damaged));
    EXPECT_TRUE(progress_unsaved()); // nothing on disk holds the fresh record

    // A file the game may not read: it goes aside whole, an older copy replaced,
    // and the fresh record takes its place.
    fresh_game();
    std::filesystem::remove_all(save());
    write_bytes(damaged, {'o', 'l', 'd'});
    const std::vector<uint8_t> unreadable = {'h', 'a', 'n', 'd', 0, 1};
    write_bytes(save(), unreadable);
    int code = run_as_unprivileged_user(folder, [] { return start_and_close(); });
    if (code == -2) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_bytes(damaged), unreadable);
    EXPECT_EQ(bytes_to_words(read_bytes(save())), fresh_progress_words());
}

// The copy of a save file that could be read, as the platform keeps it for any
// file the game is about to replace: the bytes exactly, an older copy replaced.
TEST_F(ProgressTest, KeepingACopyOfAFileCopiesItsBytesAndReplacesTheOldCopy) {
    std::vector<uint8_t> bytes = {1, 2, 3, 0, 255, 7};
    write_bytes(save(), bytes);
    write_bytes(folder.data() / "save.pack.damaged", {9, 9, 9, 9, 9, 9, 9, 9});
    EXPECT_TRUE(keep_game_file_copy("プログラム\\save.pack", "プログラム\\save.pack.damaged"));
    EXPECT_EQ(read_bytes(folder.data() / "save.pack.damaged"), bytes);
    EXPECT_EQ(read_bytes(save()), bytes);
    EXPECT_FALSE(keep_game_file_copy("プログラム\\none.pack", "プログラム\\none.copy"));
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "none.copy"));
}

TEST_F(ProgressTest, ASaveFileIsReadBackExactlyAndWrittenBackUnchanged) {
    std::vector<int32_t> words(103);
    for (int i = 0; i < 103; ++i)
        words[i] = i * 7919 - 300000; // reserved included
    write_bytes(save(), words_to_bytes(words));
    start_and_close();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(progress.reserved, words[1]);
    EXPECT_EQ(progress.high_scores[49], words[52]);
    EXPECT_EQ(progress.unlocked[49], words[102]);

    std::filesystem::remove(save());
    save_progress();
    EXPECT_EQ(bytes_to_words(read_bytes(save())), words);
    EXPECT_EQ(boxes().back(), "セーブ\n正常にセーブされました。");
}

TEST_F(ProgressTest, FileLengthsOtherThan412Bytes) {
    struct Case {
        size_t words;
        int32_t stock, best, last_unlocked;
    };
    // Only the first 412 bytes count; a short file fills the front and leaves
    // the rest at zero (an empty file locks even stage 1).
    for (Case c : {Case{120, 5, 9, 102}, Case{2, 5, 0, 0}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(c.words);
        fresh_game();
        std::vector<int32_t> words(c.words);
        for (size_t i = 0; i < c.words; ++i)
            words[i] = int32_t(i);
        if (c.words > 0) words[0] = 5;
        if (c.words > 2) words[2] = 9;
        write_bytes(save(), words_to_bytes(words));
        start_and_close();
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(progress.ball_stock, c.stock);
        EXPECT_EQ(progress.overall_best, c.best);
        EXPECT_EQ(progress.unlocked[49], c.last_unlocked);
    }
}

TEST_F(ProgressTest, ResetTakesEffectInMemoryAndOnDisk) {
    progress.ball_stock = 3;
    progress.high_scores[4] = 1000;
    progress.unlocked[7] = 1;
    reset_progress();
    EXPECT_EQ(progress.ball_stock, 15);
    EXPECT_EQ(progress.high_scores[4], 0);
    EXPECT_EQ(progress.unlocked[7], 0);
    EXPECT_EQ(bytes_to_words(read_bytes(save())), fresh_progress_words());
    EXPECT_EQ(boxes(), (std::vector<std::string>{"初期化\nデータが初期化されました。"}));
}

// A save or reset that cannot be finished (here the file size limit stops the
// write half-way, as a full disk would) keeps the old save and says so.
TEST_F(ProgressTest, AFailedSaveKeepsTheOldFileAndReportsTheFailure) {
    auto old_words = fresh_progress_words();
    write_bytes(save(), words_to_bytes(old_words));
    progress.ball_stock = 99;

    struct rlimit saved_limit;
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_limit;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    save_progress();
    reset_progress();
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, saved_handler);

    EXPECT_EQ(bytes_to_words(read_bytes(save())), old_words);
    // The reset took effect in memory all the same, and its own box says so.
    EXPECT_EQ(progress.ball_stock, 15);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"エラー\nセーブできませんでした。",
                                                 "エラー\nセーブできませんでした。",
                                                 "初期化\nデータが初期化されました。"}));
    for (auto &entry : std::filesystem::directory_iterator(folder.data()))
        EXPECT_TRUE(entry.path().filename() == "save.pack" || entry.is_directory())
            << entry.path() << " left behind";
}

} // namespace
