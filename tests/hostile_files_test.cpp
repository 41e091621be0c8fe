// Files planted where the game writes or reads: a named pipe, a link, a folder, a
// device, a file far too large, a replay crafted to overflow its counts or to
// write outside its folder. Each is refused at once, or written around, and
// reported as a failure like any other; nothing blocks, follows a link or runs
// out of memory.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/display.h"
#include "platform/replay.h"
#include "platform/replay/replay_format.h"
#include "platform/safe_write.h"
#include "tests/screens_fixture.h"
#include "tools/replay/replay_run.h"

namespace fs = std::filesystem;
using namespace screens_test;

namespace {

const std::vector<uint8_t> keep = {'k', 'e', 'e', 'p'};

void make_fifo(const fs::path &p) {
    ASSERT_EQ(mkfifo(p.c_str(), 0600), 0) << p;
}

// Runs `work` in a child process; answers its peak resident memory in kilobytes
// (-1 when the child did not end normally).
long child_peak_kb(const std::function<void()> &work) {
    pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
    return usage.ru_maxrss;
}

// The writers of the game: the player's save (through the game's file layer),
// the display settings, a replay.
struct Writer {
    const char *what;
    std::function<bool(const fs::path &)> write;
};

const Writer writers[] = {
    {"save file",
     [](const fs::path &) {
         std::vector<int32_t> words(103, 7);
         return write_game_file("プログラム\\save.pack", words.data(), words.size() * 4);
     }},
    {"display settings",
     [](const fs::path &p) {
         return write_display_config(p.string(), DisplayChoice{2, false, false});
     }},
    {"replay", [](const fs::path &p) { return replay::write_replay_file(p.string(), {}); }},
};

fs::path target_of(const Writer &w, const GameFolder &folder) {
    if (std::string(w.what) == "save file") return folder.data() / "save.pack";
    if (std::string(w.what) == "display settings") return folder.dir / "display.conf";
    return folder.dir / "game.zrp";
}

} // namespace

TEST(SafeWrite, ALinkOrAPipeAtTheTemporaryNameIsNeverWrittenThrough) {
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.what);
        GameFolder folder;
        fresh_game();
        fs::path target = target_of(w, folder);
        fs::path temp = target.string() + ".tmp";
        fs::path victim = folder.dir / "victim";
        write_bytes(victim, keep);

        // A link planted at the temporary name: the link's target keeps its bytes.
        fs::create_symlink(victim, temp);
        ASSERT_TRUE(w.write(target));
        EXPECT_EQ(read_bytes(victim), keep);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));

        // A pipe with a reader waiting: written into, it would then be renamed into
        // the target's place.
        make_fifo(temp);
        int reader = open(temp.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_TRUE(w.write(target));
        close(reader);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        EXPECT_GT(fs::file_size(target), 0u);
    }
}

// A folder left at the temporary name does not stop every later save: an empty
// one is cleared like a stale file; one with files in it is left alone and written
// around. Nothing but the target and the folder is left.
TEST(SafeWrite, AFolderAtTheTemporaryNameIsClearedOrWrittenAround) {
    for (const Writer &w : writers) {
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (full ? ", folder with a file" : ", empty folder"));
            GameFolder folder;
            fresh_game();
            fs::path target = target_of(w, folder);
            fs::path temp = target.string() + ".tmp";
            fs::create_directories(temp);
            if (full) write_bytes(temp / "inside", keep);
            ASSERT_TRUE(w.write(target));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            EXPECT_GT(fs::file_size(target), 0u);
            EXPECT_EQ(fs::exists(temp), full);
            if (full) {
                EXPECT_EQ(read_bytes(temp / "inside"), keep);
            }
            EXPECT_FALSE(fs::exists(target.string() + ".tmp2"));
        }
    }
}

// The same for the player's two files through the game: the save target and the
// editor's Save both go through.
TEST(SafeWrite, AFolderAtATemporaryNameDoesNotStopTheGamesSaves) {
    GameFolder folder;
    fresh_game();
    for (const char *name : {"save.pack.tmp", "su01.pack.tmp"})
        fs::create_directories(folder.data() / name / "inside");
    save_progress();
    save_user_stage();
    auto boxes = message_boxes();
    EXPECT_EQ(boxes, (std::vector<std::string>{"セーブ\n正常にセーブされました。",
                                               "セーブ\n正常にセーブされました。"}));
    EXPECT_EQ(fs::file_size(folder.data() / "save.pack"), 412u);
    EXPECT_EQ(fs::file_size(folder.data() / "su01.pack"), 1452u);
}

// Display settings that cannot be written (a folder or a pipe at display.conf):
// the window size is not remembered, and stderr says so once.
TEST(SafeWrite, DisplaySettingsThatCannotBeWrittenAreSaidOnce) {
    GameFolder folder;
    fs::path conf = folder.dir / "display.conf";
    fs::create_directories(conf / "inside");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_display_config(conf.string(), DisplayChoice{2, false, false}));
    EXPECT_FALSE(write_display_config(conf.string(), DisplayChoice{3, true, false}));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "ゾルテカ: the window size cannot be remembered in " + conf.string() + "\n");
    EXPECT_TRUE(fs::is_directory(conf / "inside"));
}

TEST(SafeWrite, ATargetThatIsNotARegularFileIsAFailedWriteAtOnce) {
    GameFolder folder;
    fs::path pipe = folder.dir / "pipe", dir = folder.dir / "dir";
    make_fifo(pipe);
    fs::create_directory(dir);
    for (const fs::path &p : {pipe, dir}) {
        EXPECT_FALSE(write_file_safely(p.string(), keep.data(), keep.size())) << p;
        EXPECT_FALSE(replay::write_replay_file(p.string(), {})) << p;
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST(HostileReads, OnlyRegularFilesWithinTheBoundAreReadAsReplays) {
    GameFolder folder;
    fs::path pipe = folder.dir / "pipe.zrp", dir = folder.dir / "dir.zrp";
    fs::path huge = folder.dir / "huge.zrp";
    make_fifo(pipe);
    fs::create_directory(dir);
    {
        int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(ftruncate(fd, off_t(replay::max_file_bytes) + 1), 0);
        close(fd);
    }
    for (const fs::path &p : {pipe, dir, fs::path("/dev/zero"), huge}) {
        SCOPED_TRACE(p);
        replay::ReplayFile f;
        std::string error;
        EXPECT_FALSE(replay::read_replay_file(p.string(), f, error));
        EXPECT_NE(error.find(p.string()), std::string::npos) << error;
        EXPECT_FALSE(replay_play(p.c_str(), error));
        EXPECT_FALSE(replay_playing());
    }
}

TEST(HostileReads, StatesFromADeviceOrAPipeAreLeftAloneByTheReplayTool) {
    ScriptedGame game;
    fs::path file = game.folder.dir / "short.zrp";
    ASSERT_TRUE(replay_record(file.string().c_str()));
    game.press(KEY_ENTER, 1);
    game.run(130);
    fs::path pipe = game.folder.dir / "states.pipe";
    make_fifo(pipe);
    for (const char *states : {"/dev/zero", pipe.c_str()}) {
        ReplayRunOptions options;
        options.states_in = states;
        ReplayRun run = run_replay(file.string(), game.folder.dir, options);
        EXPECT_TRUE(run.report.same()) << describe_run(run);
        options = {};
        options.states_out = pipe.string(); // no reader: writing would wait for one
        run = run_replay(file.string(), game.folder.dir, options);
        EXPECT_TRUE(run.report.same()) << describe_run(run);
    }
    // Nobody reads what a replay draws: it keeps no log however long it runs.
    EXPECT_TRUE(headless_log().empty());
}

namespace {

// A replay file around a body written by hand.
std::vector<uint8_t> replay_bytes(const std::vector<uint8_t> &body) {
    uLongf packed = compressBound(uLong(body.size()));
    std::vector<uint8_t> bytes(12 + packed);
    std::memcpy(bytes.data(), "ZRPL\x01\x00\x00\x00", 8);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = uint8_t(body.size() >> (8 * i));
    compress2(bytes.data() + 12, &packed, body.data(), uLong(body.size()), 9);
    bytes.resize(12 + packed);
    return bytes;
}

void varint(std::vector<uint8_t> &b, uint64_t v) {
    while (v >= 0x80) {
        b.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    b.push_back(uint8_t(v));
}

// Driver, random state, no start files, `passes` passes of one byte each.
std::vector<uint8_t> body_start(uint64_t pass_count, size_t pass_bytes) {
    std::vector<uint8_t> b;
    varint(b, 0);
    b.insert(b.end(), 8, 0);
    varint(b, 0);
    varint(b, pass_count);
    varint(b, pass_bytes);
    b.insert(b.end(), pass_bytes, 0);
    return b;
}

void checkpoint(std::vector<uint8_t> &b, uint64_t since) {
    varint(b, since);
    b.insert(b.end(), 8, 0);
    varint(b, 0);
}

bool decodes(const std::vector<uint8_t> &bytes) {
    replay::ReplayFile f;
    std::string error;
    return replay::decode_replay(bytes, f, error);
}

} // namespace

TEST(ReplayBounds, CountsAreCheckedBeforeTheyAreAddedUp) {
    // Three checkpoints 2^31 - 1 passes apart: an int sum wraps round to a pass
    // before the first.
    std::vector<uint8_t> overflowing = body_start(1, 1);
    varint(overflowing, 3);
    for (int i = 0; i < 3; ++i)
        checkpoint(overflowing, 0x7FFFFFFF);
    checkpoint(overflowing, 0);
    EXPECT_LT(replay_bytes(overflowing).size(), 64u);
    EXPECT_FALSE(decodes(replay_bytes(overflowing)));

    // More passes than bytes to hold them (a count past any int), an end before
    // the last checkpoint.
    std::vector<uint8_t> many = body_start(uint64_t(1) << 40, 1);
    varint(many, 0);
    checkpoint(many, 0);
    EXPECT_FALSE(decodes(replay_bytes(many)));
    std::vector<uint8_t> early_end = body_start(200, 200);
    varint(early_end, 1);
    checkpoint(early_end, 120);
    checkpoint(early_end, 60); // the end, at pass 60
    EXPECT_FALSE(decodes(replay_bytes(early_end)));

    // The same shapes within bounds still read.
    std::vector<uint8_t> fine = body_start(200, 200);
    varint(fine, 2);
    checkpoint(fine, 60);
    checkpoint(fine, 60);
    checkpoint(fine, 130);
    EXPECT_TRUE(decodes(replay_bytes(fine)));
}

// A body the fuzzer found: a picture-load answer whose handle steps add up past
// the 64-bit range. Reading every pass of it must stay defined (the sanitizer
// build stops on a signed overflow) and end, read or refused.
TEST(ReplayBounds, HugeHandleStepsInAPassDoNotOverflow) {
    const char *hex =
        "000000000000000000000111800201000002feffffffffffffffff01000001000000000000000000";
    std::vector<uint8_t> body;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        body.push_back(uint8_t(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    replay::ReplayFile file;
    std::string error;
    if (!replay::decode_replay(replay_bytes(body), file, error)) return; // refused is fine
    replay::PassReader reader(file);
    replay::PassAnswers pass;
    int passes = 0;
    while (reader.read(pass) && passes < 1000000)
        ++passes;
    EXPECT_LT(passes, 1000000);
}

TEST(ReplayBounds, JunkClaimingAHugeBodyIsRefusedBeforeItIsAllocated) {
    // A megabyte of junk behind the header, claiming the body deflate's best ratio
    // could just about make of it, or a body within every bound.
    for (uint32_t claimed : {uint32_t(1000) << 20, uint32_t(60) << 20}) {
        std::vector<uint8_t> bytes(12 + (size_t(1) << 20), 0x5A);
        std::memcpy(bytes.data(), "ZRPL\x01\x00\x00\x00", 8);
        for (int i = 0; i < 4; ++i)
            bytes[8 + i] = uint8_t(claimed >> (8 * i));
        long baseline = child_peak_kb([] {});
        long peak = child_peak_kb([&] { _exit(decodes(bytes) ? 1 : 0); });
        ASSERT_GT(peak, 0);
        EXPECT_LT(peak - baseline, 32 * 1024) << claimed;
    }
    // A body larger than any game's, even where the stream would make it.
    std::vector<uint8_t> zeros(replay::max_body_bytes + 1, 0);
    EXPECT_FALSE(decodes(replay_bytes(zeros)));
}

TEST(Record, RefusesTheGamesOwnFilesAndAnythingButARegularFile) {
    GameFolder folder;
    fresh_game();
    write_bytes(folder.data() / "save.pack", keep);
    write_bytes(folder.data() / "su01.pack", keep);
    fs::path pipe = folder.dir / "pipe.zrp";
    make_fifo(pipe);
    fs::create_directory(folder.dir / "dir.zrp");
    const char *refused[] = {
        "プログラム/save.pack",
        "プログラム/su01.pack",
        "./プログラム/../プログラム/SAVE.PACK",
        "プログラム/L11.dat",
        "プログラム/protect.pack",
        "プログラム/protect/title.png",
        "elsewhere.pack",
        "pipe.zrp",
        "dir.zrp",
    };
    for (const char *path : refused) {
        EXPECT_FALSE(replay_record(path)) << path;
        EXPECT_FALSE(replay_recording()) << path;
    }
    EXPECT_EQ(read_bytes(folder.data() / "save.pack"), keep);
    EXPECT_EQ(read_bytes(folder.data() / "su01.pack"), keep);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_FALSE(fs::exists(folder.data() / "L11.dat"));
    // The save file through a link from outside: still the game's own.
    fs::create_symlink(folder.data() / "save.pack", folder.dir / "link.zrp");
    EXPECT_FALSE(replay_record("link.zrp"));
    EXPECT_EQ(read_bytes(folder.data() / "save.pack"), keep);

    EXPECT_TRUE(replay_record("game.zrp"));
    replay_stop();
}

TEST(ReplayTool, WritesThePlayersFilesOnlyInsideTheSavesFolder) {
    GameFolder folder;
    fs::path saves = folder.dir / "saves";
    fs::create_directories(saves);
    std::string error;
    ReplayReport::File escaping{"プログラム\\../escaped.pack", true, true, keep};
    EXPECT_FALSE(write_player_file(saves, escaping, error));
    EXPECT_FALSE(fs::exists(folder.dir / "escaped.pack"));
    ReplayReport::File other{"プログラム\\L11.dat", true, true, keep};
    EXPECT_FALSE(write_player_file(saves, other, error));
    EXPECT_FALSE(fs::exists(saves / "L11.dat"));

    // The player's own, and never through a link planted beside it.
    fs::path victim = folder.dir / "victim";
    write_bytes(victim, {'o', 'l', 'd'});
    fs::create_symlink(victim, saves / "save.pack.tmp");
    ReplayReport::File save{"プログラム\\save.pack", true, true, keep};
    EXPECT_TRUE(write_player_file(saves, save, error)) << error;
    EXPECT_EQ(read_bytes(saves / "save.pack"), keep);
    EXPECT_EQ(read_bytes(victim), std::vector<uint8_t>({'o', 'l', 'd'}));
}

TEST(ReplayTool, FoldersOfRunsNoLongerAliveAreRemovedAtTheNextStart) {
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    fs::path tmp = fs::temp_directory_path();
    fs::path stale = tmp / ("zoruteka-replay-" + std::to_string(ended) + "-1");
    fs::path mine = tmp / ("zoruteka-replay-" + std::to_string(getpid()) + "-1");
    fs::path other = tmp / ("zoruteka-replayed-" + std::to_string(ended));
    for (const fs::path &p : {stale, mine, other})
        fs::create_directories(p / "プログラム");
    EXPECT_GE(remove_stale_game_folders(), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(other));
    fs::remove_all(mine);
    fs::remove_all(other);

    fs::path made = copy_game_folder(fs::path(ZORUTEKA_SOURCE_DIR) / "tests" / "replays");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(
        made.filename().string().rfind("zoruteka-replay-" + std::to_string(getpid()) + "-", 0), 0u);
    fs::remove_all(made);
}

TEST(HeadlessLog, ALogNobodyClearsStopsGrowingAndKeepsTheLatest) {
    ScriptedGame game;
    headless_set_log_limit(400);
    game.press(KEY_ENTER, 1);
    game.run(300);
    EXPECT_LE(headless_log().size(), 400u);
    ASSERT_FALSE(headless_log().empty());
    EXPECT_GE(headless_log().back().pass, headless_pass() - 1);
}
