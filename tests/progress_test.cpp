// The save file: first start, reading back, short and long files, save, reset,
// and a save that fails half-way.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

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

// Starts the game and closes it after the first pass.
int start_and_close() {
    headless_set_script([](int pass, HeadlessInput &in) { in.close_window = pass == 2; });
    return game_main();
}

struct ProgressTest : testing::Test {
    GameFolder folder;
    std::filesystem::path save() const { return folder.data() / "save.pack"; }
    void SetUp() override { fresh_game(); }
};

TEST_F(ProgressTest, FirstStartWithoutASaveFileResetsAndWritesTheFreshRecord) {
    EXPECT_EQ(start_and_close(), 0);
    EXPECT_EQ(
        boxes(),
        (std::vector<std::string>{
            "エラー\nセーブデータが不正か、セーブデータが存在しません。データを初期化します。",
            "初期化\nデータが初期化されました。"}));
    auto logged = headless_log_of(LogKind::message_box);
    EXPECT_EQ(logged[0].icon, BOX_ERROR);
    EXPECT_EQ(logged[1].icon, BOX_INFORMATION);
    auto bytes = read_bytes(save());
    ASSERT_EQ(bytes.size(), 412u);
    EXPECT_EQ(bytes_to_words(bytes), fresh_progress_words());
    EXPECT_EQ(progress.ball_stock, 15);
    EXPECT_EQ(progress.unlocked[0], 1);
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
