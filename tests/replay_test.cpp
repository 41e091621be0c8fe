// Replays: a game recorded headless plays back to the same state and the same
// saved bytes, without the assets, the clock or the seed it was recorded with;
// a replay that no longer matches says after which pass and in which part.
#include <fstream>

#include "platform/replay.h"
#include "platform/replay/replay_format.h"
#include "tests/screens_fixture.h"
#include "tools/replay/replay_run.h"

using namespace screens_test;
namespace fs = std::filesystem;

namespace {

struct Recorded {
    fs::path file;
    uint64_t end_hash = 0;
    int passes = 0;
    std::vector<uint8_t> saved; // save.pack as the recorded game left it on disk
};

// Plays the first-start road (title, stage select, stage 1 cleared, saved) with a
// mouse that wanders and an odd clock and seed, recording it into the game folder.
Recorded record_first_game(ScriptedGame &game) {
    write_stage_file(catalogue_path(game.folder, 1), small_stage());
    headless_seed_random(987654321);
    headless_set_time_ms(4000000000u); // wraps around during the run
    const int run_start = start_centred_stage(game);
    game.press(KEY_Z, run_start + 10);
    game.mouse(run_start + 20, 280, 200);
    game.hold(KEY_RIGHT, run_start + 30, run_start + 40);
    bool planned = false;
    game.every_pass([&](int pass) {
        if (!planned && pass > run_start + 1 && loop.screen_state == SCREEN_STAGE_SELECT) {
            planned = true;
            game.mouse(pass + 53, 500, 300); // paddle under the save target
            game.press(KEY_Z, pass + 55);
        }
    });
    Recorded r;
    r.file = game.folder.dir / "first.zrp";
    EXPECT_TRUE(replay_record(r.file.string().c_str()));
    game.run(run_start + 900);
    EXPECT_TRUE(planned);
    r.end_hash = hash_game_state();
    r.passes = headless_pass();
    r.saved = read_bytes(game.folder.data() / "save.pack");
    EXPECT_EQ(r.saved.size(), 412u);
    return r;
}

const ReplayReport::File *report_file(const ReplayReport &r, const std::string &name) {
    for (const ReplayReport::File &f : r.files)
        if (f.name == name) return &f;
    return nullptr;
}

// Rewrites the passes of a replay, letting `change` alter any pass's answers.
void rewrite_passes(const fs::path &path,
                    const std::function<void(int pass, replay::PassAnswers &)> &change) {
    replay::ReplayFile in, out;
    std::string error;
    ASSERT_TRUE(replay::read_replay_file(path.string(), in, error)) << error;
    out = in;
    out.pass_bytes.clear();
    out.pass_count = 0;
    replay::PassReader reader(in);
    replay::PassWriter writer(out);
    replay::PassAnswers pass;
    for (int n = 0; reader.read(pass); ++n) {
        change(n, pass);
        writer.write(pass);
    }
    ASSERT_FALSE(reader.damaged());
    ASSERT_TRUE(replay::write_replay_file(path.string(), out));
}

} // namespace

TEST(Replay, RecordedGamePlaysBackToTheSameStateAndSaveWithoutAssetsClockOrSeed) {
    ScriptedGame game;
    Recorded rec = record_first_game(game);

    // Played back where nothing of the recording's world is left: no save file on
    // disk, no pictures or sounds (so no sound lengths), the clock at 0, seed 1.
    fs::remove(game.folder.data() / "save.pack");
    fs::remove_all(game.folder.data() / "protect");
    ReplayRun run = run_replay(rec.file.string(), game.folder.dir);
    ASSERT_TRUE(run.started) << run.error;
    const ReplayReport &r = run.report;
    EXPECT_TRUE(r.same()) << describe_run(run);
    EXPECT_EQ(r.played_end_hash, rec.end_hash);
    EXPECT_EQ(r.recorded_end_hash, rec.end_hash);
    EXPECT_EQ(r.played_passes, rec.passes);
    EXPECT_GT(r.asset_differences, 0); // the recorded handles were handed out instead
    // The save the game made, kept in memory and never written to disk.
    const ReplayReport::File *save = report_file(r, "プログラム\\save.pack");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->written);
    EXPECT_EQ(save->bytes, rec.saved);
    EXPECT_FALSE(fs::exists(game.folder.data() / "save.pack"));
    const ReplayReport::File *user = report_file(r, "プログラム\\su01.pack");
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->present);
    EXPECT_FALSE(user->written);
}

TEST(Replay, StartingSaveFileComesFromTheReplayNotFromDisk) {
    ScriptedGame game;
    // A save with stage 2 open and 7 balls: the game reads it at start-up.
    std::vector<int32_t> words(103, 0);
    words[0] = 7;
    words[53] = words[54] = 1;
    write_bytes(game.folder.data() / "save.pack", words_to_bytes(words));
    fs::path file = game.folder.dir / "start.zrp";
    ASSERT_TRUE(replay_record(file.string().c_str()));
    game.run(40);
    uint64_t end_hash = hash_game_state();
    ASSERT_EQ(progress.ball_stock, 7);

    // Another save on disk now: the replay must not see it, nor change it.
    std::vector<int32_t> other(103, 0);
    other[0] = 15;
    write_bytes(game.folder.data() / "save.pack", words_to_bytes(other));
    ReplayRun run = run_replay(file.string(), game.folder.dir);
    EXPECT_TRUE(run.report.same()) << describe_run(run);
    EXPECT_EQ(run.report.played_end_hash, end_hash);
    EXPECT_EQ(read_bytes(game.folder.data() / "save.pack"), words_to_bytes(other));
    const ReplayReport::File *save = report_file(run.report, "プログラム\\save.pack");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->present);
    EXPECT_FALSE(save->written);
    EXPECT_EQ(save->bytes, words_to_bytes(words));
}

TEST(Replay, UnchangedPassesCostAboutAByte) {
    ScriptedGame game;
    fs::path file = game.folder.dir / "idle.zrp";
    ASSERT_TRUE(replay_record(file.string().c_str()));
    game.press(KEY_ENTER, 1);
    game.run(6000); // a hundred seconds on the title, hands off
    replay::ReplayFile f;
    std::string error;
    ASSERT_TRUE(replay::read_replay_file(file.string(), f, error)) << error;
    EXPECT_EQ(f.end.pass, 6001);   // the pass in which the window closed
    EXPECT_EQ(f.pass_count, 6002); // with start-up
    EXPECT_LT(f.pass_bytes.size(), size_t(f.pass_count) + 2000);
    EXPECT_EQ(f.checkpoints.size(), 100u);
    EXPECT_LT(fs::file_size(file), 4000u); // compressed, with every checkpoint
}

TEST(Replay, ChangedAnswerIsCaughtAtTheNextCheckpointWithItsPartAndField) {
    ScriptedGame game;
    Recorded rec = record_first_game(game);
    fs::path states = game.folder.dir / "states.bin";
    ReplayRunOptions keep;
    keep.states_out = states.string();
    ReplayRun good = run_replay(rec.file.string(), game.folder.dir, keep);
    ASSERT_TRUE(good.report.same()) << describe_run(good);

    // The mouse a few pixels further right in pass 130 (on the stage select): the
    // menu paddle follows it.
    rewrite_passes(rec.file, [](int pass, replay::PassAnswers &answers) {
        if (pass != 130) return;
        replay::Answer a;
        a.call = 0;
        a.value = 317;
        a.value2 = 300;
        answers.kinds[replay::MOUSE] = {a};
    });
    ReplayRunOptions compare;
    compare.states_in = states.string();
    ReplayRun bad = run_replay(rec.file.string(), game.folder.dir, compare);
    ASSERT_TRUE(bad.started);
    const ReplayReport &r = bad.report;
    EXPECT_FALSE(r.same());
    EXPECT_EQ(r.first_bad_pass, 180);
    ASSERT_FALSE(r.bad_parts.empty());
    EXPECT_NE(std::find(r.bad_parts.begin(), r.bad_parts.end(), "loop"), r.bad_parts.end())
        << describe_run(bad);
    EXPECT_EQ(bad.first_difference.rfind("pass 180: ", 0), 0u) << bad.first_difference;
    EXPECT_NE(describe_run(bad).find("after pass 180"), std::string::npos);
}

TEST(Replay, ChangedStageFileIsNamed) {
    ScriptedGame game;
    Recorded rec = record_first_game(game);
    std::vector<int32_t> grid = small_stage();
    grid[cell_index(5, 0)] = 0; // one more block to clear
    write_stage_file(catalogue_path(game.folder, 1), grid);
    ReplayRun run = run_replay(rec.file.string(), game.folder.dir);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.report.same());
    ASSERT_FALSE(run.report.notes.empty());
    std::string file = catalogue_row(1).file;
    EXPECT_NE(run.report.notes[0].find(file), std::string::npos) << run.report.notes[0];
    EXPECT_GE(run.report.first_bad_pass, 0);
}

TEST(Replay, DamagedOrForeignFilesAreRefused) {
    ScriptedGame game;
    fs::path file = game.folder.dir / "short.zrp";
    ASSERT_TRUE(replay_record(file.string().c_str()));
    game.run(100);
    std::vector<uint8_t> good = read_bytes(file);
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *error;
    };
    std::vector<uint8_t> version = good, truncated = good, flipped = good;
    version[4] = 99;
    truncated.resize(20); // cut inside its first piece: no game at all
    flipped[good.size() / 2] ^= 0x55;
    for (const Case &c :
         {Case{"empty", {}, "not a replay"}, Case{"version", version, "version 99"},
          Case{"truncated", truncated, "holds no game"}, Case{"flipped", flipped, "damaged"}}) {
        write_bytes(file, c.bytes);
        std::string error;
        EXPECT_FALSE(replay_play(file.string().c_str(), error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(replay_playing());
    }
}

TEST(ReplayFormat, EveryKindOfAnswerSurvivesTheRoundTrip) {
    replay::ReplayFile f;
    f.driver = replay::DRIVER_SDL;
    f.random_state = 0x0123456789ABCDEFull;
    f.start_files = {{"プログラム\\save.pack", true, {1, 2, 3}},
                     {"プログラム\\su01.pack", false, {}}};
    replay::PassWriter writer(f);
    std::vector<replay::PassAnswers> passes(4);
    auto add = [&](int pass, replay::Kind kind, replay::Answer a) {
        passes[size_t(pass)].kinds[kind].push_back(std::move(a));
    };
    add(0, replay::LOAD, {0, 3, 0, {}, "", 0});
    add(0, replay::LOAD, {1, 0, 0, {4, 5, 6, -1, 9}, "", 0});
    add(0, replay::FILE_READ, {0, 1, 412, {}, "プログラム\\save.pack", 0xFEDCBA9876543210ull});
    add(1, replay::KEYS, {0, 0, 0, {44, 1, 203, 1}, "", 0});
    add(1, replay::MOUSE, {0, -20, 700, {}, "", 0});
    add(1, replay::TIME, {0, 4294967295ll, 0, {}, "", 0});
    add(1, replay::TIME, {3, 17, 0, {}, "", 0});
    add(1, replay::HELD_KEY, {2, 0, 0, {}, "", 0});
    add(1, replay::BUTTONS, {0, 5, 0, {}, "", 0});
    add(1, replay::SOUND, {7, -1, 0, {}, "", 0});
    add(3, replay::CLOSED, {0, 1, 0, {}, "", 0});
    add(3, replay::BOX, {0, 0, 0, {}, "", 42});
    add(3, replay::FILE_WRITE, {0, 0, 1452, {}, "プログラム\\su01.pack", 7});
    add(3, replay::MOUSE, {0, -19, 700, {}, "", 0});
    for (const replay::PassAnswers &p : passes)
        writer.write(p);
    f.checkpoints = {{60, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                     {120, 12, {1, 2, 3, 4, 50, 6, 7, 8, 9, 100}}};
    f.end = {130, 13, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}};

    replay::ReplayFile back;
    std::string error;
    ASSERT_TRUE(replay::decode_replay(replay::encode_replay(f), back, error)) << error;
    EXPECT_EQ(back.driver, f.driver);
    EXPECT_EQ(back.random_state, f.random_state);
    ASSERT_EQ(back.start_files.size(), 2u);
    EXPECT_EQ(back.start_files[0].bytes, f.start_files[0].bytes);
    EXPECT_FALSE(back.start_files[1].present);
    ASSERT_EQ(back.checkpoints.size(), 2u);
    EXPECT_EQ(back.checkpoints[1].parts, f.checkpoints[1].parts);
    EXPECT_EQ(back.checkpoints[1].pass, 120);
    EXPECT_EQ(back.end.parts, f.end.parts);
    EXPECT_EQ(back.end.hash, 13u);
    replay::PassReader reader(back);
    replay::PassAnswers got;
    for (size_t n = 0; n < passes.size(); ++n) {
        ASSERT_TRUE(reader.read(got)) << n;
        for (int k = 0; k < replay::KIND_COUNT; ++k) {
            ASSERT_EQ(got.kinds[k].size(), passes[n].kinds[k].size()) << n << " kind " << k;
            for (size_t i = 0; i < got.kinds[k].size(); ++i) {
                const replay::Answer &a = got.kinds[k][i], &b = passes[n].kinds[k][i];
                EXPECT_EQ(a.call, b.call);
                EXPECT_EQ(a.list, b.list);
                EXPECT_EQ(a.name, b.name);
                if (k == replay::BOX || k >= replay::FILE_READ) {
                    EXPECT_EQ(a.hash, b.hash);
                }
                if (k != replay::BOX) {
                    EXPECT_EQ(a.value, b.value) << n << " kind " << k;
                }
                if (k == replay::MOUSE || k >= replay::FILE_READ) {
                    EXPECT_EQ(a.value2, b.value2);
                }
            }
        }
    }
    EXPECT_FALSE(reader.read(got));
    EXPECT_FALSE(reader.damaged());
}
