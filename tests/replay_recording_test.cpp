// Recording costs the same whatever the player's files: they are written once, at
// the start, and the passes are appended after them; what a replay could not
// carry is refused before the game starts; the file is made only once the game
// runs, never over the game's own files; a recording cut short reads as a game
// ended from outside where it stops.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "platform/replay.h"
#include "platform/replay/replay_format.h"
#include "shell/options.h"
#include "tests/screens_fixture.h"
#include "tools/replay/replay_run.h"

using namespace screens_test;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> random_bytes(size_t n) {
    std::mt19937 gen(7);
    std::vector<uint8_t> b(n);
    for (uint8_t &x : b)
        x = uint8_t(gen());
    return b;
}

bool starts_with(const std::vector<uint8_t> &whole, const std::vector<uint8_t> &start) {
    return whole.size() >= start.size() && std::equal(start.begin(), start.end(), whole.begin());
}

// A recording of a game idling on the title, written every pass, its file taken
// every 10th.
std::vector<std::vector<uint8_t>> record_file_at_each_pass(ScriptedGame &game, const fs::path &file,
                                                           int passes) {
    std::vector<std::vector<uint8_t>> seen;
    game.every_pass([&](int pass) {
        if (pass % 10 == 0 && fs::exists(file)) seen.push_back(read_bytes(file));
    });
    replay_set_flush_interval(0); // a piece every pass
    EXPECT_TRUE(replay_record(file.string().c_str()));
    game.run(passes);
    replay_set_flush_interval(2000);
    return seen;
}

} // namespace

TEST(Recording, ThePlayersFilesAreWrittenOnceAndThePassesAppended) {
    ScriptedGame game;
    const std::vector<uint8_t> stage = random_bytes(size_t(1) << 20); // packs to itself
    write_bytes(game.folder.data() / "su01.pack", stage);
    fs::path file = game.folder.dir / "big.zrp";
    std::vector<std::vector<uint8_t>> seen = record_file_at_each_pass(game, file, 120);
    ASSERT_GE(seen.size(), 10u);
    // Every write only adds at the end, and what it adds is the passes' size, not
    // the player's files'.
    for (size_t i = 1; i < seen.size(); ++i) {
        ASSERT_TRUE(starts_with(seen[i], seen[i - 1])) << "write " << i;
        EXPECT_LT(seen[i].size() - seen[i - 1].size(), 4000u) << "write " << i;
    }
    EXPECT_LT(seen.back().size(), stage.size() + 64 * 1024);

    ReplayRun run = run_replay(file.string(), game.folder.dir);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_TRUE(run.report.same()) << describe_run(run);
    EXPECT_FALSE(run.report.cut);
}

TEST(Recording, StartingFilesAReplayCannotCarryAreRefusedBeforeTheGame) {
    struct Case {
        const char *what;
        size_t size;
        bool random; // else a sparse file of zeros, never read
        const char *says;
    };
    const Case cases[] = {
        {"over the body's limit", size_t(200) << 20, false, "su01.pack is 200.0 MB"},
        {"packed over the file's limit", size_t(15) << 20, true, "packed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        fs::path stage = folder.data() / "su01.pack";
        if (c.random) {
            write_bytes(stage, random_bytes(c.size));
        } else {
            std::ofstream(stage).close();
            fs::resize_file(stage, c.size);
        }
        EXPECT_FALSE(replay_record("big.zrp"));
        EXPECT_FALSE(replay_recording());
        EXPECT_NE(replay_record_refusal().find(c.says), std::string::npos)
            << replay_record_refusal();
        EXPECT_EQ(replay_record_refusal().find('\n'), std::string::npos);
        EXPECT_FALSE(fs::exists(folder.dir / "big.zrp"));
    }
}

TEST(Recording, TheFileIsMadeOnlyOnceTheGameRuns) {
    const std::vector<std::vector<const char *>> lines = {
        {"zoruteka", "--record", "kept.zrp", "--help"},
        {"zoruteka", "--record", "kept.zrp", "--scale", "9"},
    };
    for (const auto &line : lines) {
        SCOPED_TRACE(line[3]);
        ScriptedGame game;
        write_bytes(game.folder.dir / "kept.zrp", {'Z', 'R', 'P', 'L', 1});
        std::FILE *out = std::tmpfile(), *err = std::tmpfile();
        int exit_code = -1;
        EXPECT_FALSE(read_options(int(line.size()), line.data(), game_options, game_option_count,
                                  &exit_code, out, err));
        std::fclose(out);
        std::fclose(err);
        EXPECT_EQ(read_bytes(game.folder.dir / "kept.zrp"),
                  (std::vector<uint8_t>{'Z', 'R', 'P', 'L', 1}));
        replay_stop();
    }
    // Taken, the option still writes nothing until the game starts.
    ScriptedGame game;
    ASSERT_TRUE(replay_record("new.zrp"));
    EXPECT_FALSE(fs::exists(game.folder.dir / "new.zrp"));
    game.run(5);
    EXPECT_TRUE(fs::exists(game.folder.dir / "new.zrp"));
}

TEST(Recording, TheGamesExecutableAndWhatLiesBesideItAreRefused) {
    GameFolder folder;
    write_bytes(folder.dir / "zoruteka", {0x7F, 'E', 'L', 'F'});
    write_bytes(folder.dir / "old.zrp", {'Z', 'R', 'P', 'L', 3, 0});
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    const auto exe_size = fs::file_size(executable);
    const auto exe_time = fs::last_write_time(executable);
    struct Case {
        std::string path;
        bool allowed;
    };
    const Case cases[] = {
        {executable.string(), false}, // the running game itself
        {"zoruteka", false},          // beside the data folder, not a replay
        {"old.zrp", true},            // a replay: recorded over
        {"new.zrp", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(replay_record(c.path.c_str()), c.allowed) << c.path;
        EXPECT_EQ(replay_record_refusal() == "one of the game's own files", !c.allowed) << c.path;
        replay_stop();
    }
    EXPECT_EQ(read_bytes(folder.dir / "zoruteka"), (std::vector<uint8_t>{0x7F, 'E', 'L', 'F'}));
    EXPECT_EQ(fs::file_size(executable), exe_size);
    EXPECT_EQ(fs::last_write_time(executable), exe_time);
}

// A recording stopped mid-write (the game killed) keeps every whole piece before
// it and ends in the pass after, told from outside; a torn piece anywhere but at
// the end, or bytes after the end, are damage.
TEST(ReplayFormat, ACutRecordingEndsAsToldFromOutsideAfterItsLastWholePiece) {
    ScriptedGame game;
    fs::path file = game.folder.dir / "whole.zrp";
    replay_set_flush_interval(0);
    ASSERT_TRUE(replay_record(file.string().c_str()));
    game.run(30);
    replay_set_flush_interval(2000);
    const std::vector<uint8_t> whole = read_bytes(file);
    replay::ReplayFile all;
    std::string error;
    ASSERT_TRUE(replay::decode_replay(whole, all, error)) << error;
    EXPECT_FALSE(all.cut);

    // Where each piece ends.
    std::vector<size_t> ends;
    for (size_t pos = 12; pos < whole.size();) {
        size_t packed = whole[pos] | whole[pos + 1] << 8 | whole[pos + 2] << 16;
        pos += 8 + packed;
        ends.push_back(pos);
    }
    ASSERT_GT(ends.size(), 10u);
    for (size_t cut : {ends[5] + 3, ends[5] + 9, ends[6] - 1}) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(cut));
        replay::ReplayFile f;
        ASSERT_TRUE(replay::decode_replay(bytes, f, error)) << cut << ": " << error;
        EXPECT_TRUE(f.cut);
        // Pieces 2 to 5 hold passes 0 to 3; the game ends in pass 4, as told.
        EXPECT_EQ(f.end.pass, 4);
        replay::PassReader reader(f);
        replay::PassAnswers pass, last;
        int n = 0;
        for (; reader.read(pass); ++n)
            last = pass;
        EXPECT_EQ(n, 5);
        ASSERT_EQ(last.kinds[replay::CLOSED].size(), 1u);
        EXPECT_EQ(last.kinds[replay::CLOSED][0].value, replay::ENDED_FROM_OUTSIDE);
    }
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *error;
    } refused[] = {
        {"cut in the start", {whole.begin(), whole.begin() + long(ends[1] - 1)}, "holds no game"},
        {"bytes after the end",
         [&] {
             std::vector<uint8_t> b = whole;
             b.insert(b.end(), whole.begin() + long(ends[2]), whole.begin() + long(ends[3]));
             return b;
         }(),
         "after its end"},
    };
    for (const auto &c : refused) {
        replay::ReplayFile f;
        EXPECT_FALSE(replay::decode_replay(c.bytes, f, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ReplayTool, StatesThatCannotBeWrittenAreReported) {
    ScriptedGame game;
    fs::path file = game.folder.dir / "short.zrp";
    ASSERT_TRUE(replay_record(file.string().c_str()));
    game.run(130);
    for (const char *out : {"/dev/full", "no/such/folder/states"}) {
        ReplayRunOptions options;
        options.states_out = out;
        ReplayRun run = run_replay(file.string(), game.folder.dir, options);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_NE(run.states_error.find(out), std::string::npos) << run.states_error;
    }
}
