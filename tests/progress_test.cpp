// The save file: first start, reading back, short and long files, save, reset,
// and a save that fails half-way.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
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
    // A fresh game in an emptied data folder, for the next case of a table.
    void next_case() {
        fresh_game();
        for (const auto &entry : std::filesystem::directory_iterator(folder.data()))
            if (entry.path().filename() != "protect") std::filesystem::remove_all(entry.path());
    }
    void SetUp() override { fresh_game(); }
};

// A first start is not an error, and not news: no box at all, only the fresh
// record, written.
TEST_F(ProgressTest, FirstStartWithoutASaveFileMakesTheFreshRecordWithoutABox) {
    EXPECT_EQ(start_and_close(), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(headless_log_of(LogKind::choice_box).empty());
    auto bytes = read_bytes(save());
    ASSERT_EQ(bytes.size(), 412u);
    EXPECT_EQ(bytes_to_words(bytes), fresh_progress_words());
    EXPECT_EQ(progress.ball_stock, 15);
    EXPECT_EQ(progress.unlocked[0], 1);
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "save.pack.damaged"));
    EXPECT_FALSE(progress_unsaved());
}

const char *const DAMAGED_BOX = "エラー\nセーブデータが不正か、セーブデータが存在しません。"
                                "データを初期化します。";
const char *const RESET_BOX = "初期化\nデータが初期化されました。";

std::string kept_as(const char *name) {
    return std::string(DAMAGED_BOX) + "元のセーブデータは " + name + " として残してあります。";
}

// A save file that is there but cannot be read: the boxes as ever, and what stood
// there is kept aside under a free name (an older copy kept too) before the fresh
// one is written.
TEST_F(ProgressTest, ASaveFileThatCannotBeReadIsKeptAsideBeforeTheReset) {
    const auto damaged = folder.data() / "save.pack.damaged";

    // A folder in its place is not a save: left where it is, nothing written over it.
    std::filesystem::create_directories(save() / "inside");
    EXPECT_EQ(start_and_close(), 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           std::string(DAMAGED_BOX) +
                               "元のセーブデータは別の名前で残せなかったため、save.pack "
                               "のまま残してあります。",
                           RESET_BOX}));
    EXPECT_TRUE(std::filesystem::is_directory(save() / "inside"));
    EXPECT_FALSE(std::filesystem::exists(damaged));
    EXPECT_TRUE(progress_unsaved()); // nothing on disk holds the fresh record

    // A file the game may not read: it goes aside whole, beside an older copy,
    // and the fresh record takes its place.
    fresh_game();
    std::filesystem::remove_all(save());
    write_bytes(damaged, {'o', 'l', 'd'});
    const std::vector<uint8_t> unreadable = {'h', 'a', 'n', 'd', 0, 1};
    write_bytes(save(), unreadable);
    int code = run_as_unprivileged_user(folder, [] { return start_and_close(); });
    if (code == -2) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(code, 0);
    // Not run as root, the kept copy keeps the permissions taken away above: give
    // them back to read it.
    std::error_code ignored;
    std::filesystem::permissions(
        folder.data() / "save.pack.damaged2",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ignored);
    EXPECT_EQ(read_bytes(damaged), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(read_bytes(folder.data() / "save.pack.damaged2"), unreadable);
    EXPECT_EQ(bytes_to_words(read_bytes(save())), fresh_progress_words());
}

// Bytes the game could never have written are a damaged save: said, kept, replaced.
TEST_F(ProgressTest, ARecordTheGameCouldNotHaveWrittenIsKeptAndReplaced) {
    auto with = [](int word, int32_t value) {
        auto words = fresh_progress_words();
        words[size_t(word)] = value;
        return words_to_bytes(words);
    };
    auto resized = [](size_t size) {
        auto bytes = words_to_bytes(fresh_progress_words());
        bytes.resize(size, 0);
        return bytes;
    };
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"ten random bytes", {0x9a, 0xa5, 0, 0, 0x13, 0x77, 0x42, 0xe1, 0x05, 0x80}},
        {"empty", {}},
        {"one byte short", resized(411)},
        {"one byte long", resized(413)},
        {"negative stock", with(0, -5)},
        {"negative best", with(2, -1)},
        {"negative stage score", with(12, -3)},
        {"a stage score above the best", with(20, 500)},
        {"stage 1 locked", with(53, 0)},
        {"a flag of 2", with(60, 2)},
        {"a flag of -1", with(102, -1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        next_case();
        write_bytes(save(), c.bytes);
        EXPECT_EQ(start_and_close(), 0);
        EXPECT_EQ(boxes(), (std::vector<std::string>{kept_as("save.pack.damaged"), RESET_BOX}));
        EXPECT_EQ(headless_log_of(LogKind::message_box)[0].icon, BOX_ERROR);
        EXPECT_EQ(read_bytes(folder.data() / "save.pack.damaged"), c.bytes);
        EXPECT_EQ(bytes_to_words(read_bytes(save())), fresh_progress_words());
        EXPECT_EQ(progress.ball_stock, 15);
        EXPECT_FALSE(progress_unsaved());
    }
}

// Whatever stands at save.pack.damaged (a link, a dangling link, a named pipe, a
// folder, an older copy) is left alone, and the bytes go to the next free name.
TEST_F(ProgressTest, TheDamagedSaveIsKeptUnderAFreeNameWhateverStandsAtTheFirst) {
    namespace fs = std::filesystem;
    const std::vector<uint8_t> damaged = {1, 2, 3};
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> plant;
    };
    const Case cases[] = {
        {"older copy",
         [](const fs::path &p) {
             write_bytes(p, {'o', 'l', 'd'});
         }},
        {"link to a file",
         [](const fs::path &p) {
             write_bytes(p.parent_path() / "elsewhere", {'e'});
             fs::create_symlink("elsewhere", p);
         }},
        {"dangling link", [](const fs::path &p) { fs::create_symlink("nowhere", p); }},
        {"named pipe", [](const fs::path &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path &p) { fs::create_directories(p / "inside"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        next_case();
        const fs::path first = folder.data() / "save.pack.damaged";
        c.plant(first);
        const auto planted = fs::symlink_status(first).type();
        write_bytes(save(), damaged);
        EXPECT_EQ(start_and_close(), 0);
        EXPECT_EQ(boxes(), (std::vector<std::string>{kept_as("save.pack.damaged2"), RESET_BOX}));
        EXPECT_EQ(read_bytes(folder.data() / "save.pack.damaged2"), damaged);
        EXPECT_EQ(fs::symlink_status(first).type(), planted);
        if (planted == fs::file_type::regular) {
            EXPECT_EQ(read_bytes(first), (std::vector<uint8_t>{'o', 'l', 'd'}));
        }
        EXPECT_EQ(bytes_to_words(read_bytes(save())), fresh_progress_words());
    }
}

// With no name free, the damaged save stays in save.pack and nothing is written
// over it: not at start-up, not by a save, until a name is free again.
TEST_F(ProgressTest, ADamagedSaveThatCannotBeKeptStaysWhereItIsUntilItCanBe) {
    namespace fs = std::filesystem;
    const std::vector<uint8_t> damaged = {7, 7, 7};
    write_bytes(save(), damaged);
    fs::create_directories(folder.data() / "save.pack.damaged" / "x");
    for (int n = 2; n <= 10; ++n)
        fs::create_directories(folder.data() / ("save.pack.damaged" + std::to_string(n)) / "x");
    EXPECT_EQ(start_and_close(), 0);
    EXPECT_EQ(boxes().front(), std::string(DAMAGED_BOX) +
                                   "元のセーブデータは別の名前で残せなかったため、save.pack "
                                   "のまま残してあります。");
    EXPECT_EQ(read_bytes(save()), damaged);
    EXPECT_EQ(progress.ball_stock, 15); // played on with fresh progress

    save_progress();
    EXPECT_EQ(boxes().back(), "エラー\n壊れたセーブデータ save.pack を別の名前で残せないため、"
                              "セーブできませんでした。");
    EXPECT_EQ(read_bytes(save()), damaged);

    fs::remove_all(folder.data() / "save.pack.damaged7");
    save_progress();
    EXPECT_EQ(boxes().back(), "セーブ\n正常にセーブされました。");
    EXPECT_EQ(read_bytes(folder.data() / "save.pack.damaged7"), damaged);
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
    std::vector<int32_t> words(103, 0);
    words[0] = 7;              // stock
    words[1] = -300000;        // reserved: kept whatever it holds
    words[2] = 50 * 7919 + 11; // best
    for (int k = 0; k < 50; ++k) {
        words[size_t(3 + k)] = k * 7919;
        words[size_t(53 + k)] = k % 3 == 0 ? 1 : 0;
    }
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

// Every record play can make is taken as it is, without a word: the fresh one,
// an empty stock (saved on the way out during a run), high scores up to the best,
// every stage open, and any reserved word.
TEST_F(ProgressTest, EveryRecordTheGameWritesIsAccepted) {
    auto record = [](std::function<void(std::vector<int32_t> &)> change) {
        auto words = fresh_progress_words();
        change(words);
        return words;
    };
    struct Case {
        const char *name;
        std::vector<int32_t> words;
    };
    const Case cases[] = {
        {"fresh", fresh_progress_words()},
        {"empty stock", record([](auto &w) { w[0] = 0; })},
        {"stock past any count", record([](auto &w) { w[0] = INT32_MAX; })},
        {"scores up to the best", record([](auto &w) {
             w[2] = INT32_MAX;
             for (int k = 0; k < 50; ++k)
                 w[size_t(3 + k)] = k == 7 ? INT32_MAX : k * 1000;
         })},
        {"best from test play alone", record([](auto &w) { w[2] = 4242; })},
        {"every stage open", record([](auto &w) {
             for (int k = 0; k < 50; ++k)
                 w[size_t(53 + k)] = 1;
         })},
        {"any reserved word", record([](auto &w) { w[1] = -77; })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_game();
        write_bytes(save(), words_to_bytes(c.words));
        start_and_close();
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(bytes_to_words(read_bytes(save())), c.words);
        ProgressRecord loaded = progress;
        EXPECT_EQ(bytes_to_words(std::vector<uint8_t>(reinterpret_cast<uint8_t *>(&loaded),
                                                      reinterpret_cast<uint8_t *>(&loaded + 1))),
                  c.words);
        EXPECT_FALSE(progress_unsaved());
    }
}

// The saves the replay fixtures' games wrote (real play: stages cleared, test play,
// the staff roll) are read back as they are.
TEST_F(ProgressTest, SavesWrittenInRecordedGamesAreAccepted) {
    const std::string prefix = "written プログラム\\save.pack ";
    int seen = 0;
    for (const auto &entry : std::filesystem::directory_iterator(
             std::filesystem::path(ZORUTEKA_SOURCE_DIR) / "tests/replays")) {
        if (entry.path().extension() != ".expected") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(prefix, 0) != 0) continue;
            std::string hex = line.substr(prefix.size());
            std::vector<uint8_t> bytes;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
            SCOPED_TRACE(entry.path().filename().string());
            ASSERT_EQ(bytes.size(), 412u);
            ProgressRecord record;
            std::memcpy(&record, bytes.data(), sizeof record);
            EXPECT_TRUE(progress_record_is_sound(record));
            ++seen;
        }
    }
    EXPECT_GE(seen, 3);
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
