// Pause: P or the Pause key holds a run still, clock included, and lets it go on;
// a recorded game with a pause plays back the same.
#include "platform/replay.h"
#include "play/pause.h"
#include "play/run_state.h"
#include "state/ball_pool.h"
#include "state/game_state.h"
#include "tests/screens_fixture.h"
#include "tools/replay/replay_run.h"

using namespace screens_test;
namespace fs = std::filesystem;

namespace {

// A stage that is never cleared: its one block lies beyond the right wall.
std::vector<int32_t> endless_stage() {
    std::vector<int32_t> grid = empty_grid();
    grid[cell_index(18, 18)] = 0;
    return grid;
}

struct Seen {
    int x = 0, y = 0;
    uint64_t random = 0;
    int screen = 0, pierce = 0, paused = 0;
    uint32_t pierce_left = 0; // ms of pierce mode still to run
};

Seen look() {
    Seen s;
    s.x = ball_pool.x[0];
    s.y = ball_pool.y[0];
    s.random = get_random_state();
    s.screen = loop.screen_state;
    s.pierce = run.pierce_mode;
    s.paused = pause_state.paused;
    s.pierce_left = run.pierce_start + 5000 - get_time_ms();
    return s;
}

// The run of the endless stage, a ball fired, pierce mode started in pass run+10;
// P (or Pause) pressed in pass run+20 and again 120 passes (2000 ms) later.
struct PausedRun {
    int run_start = 0;
    static constexpr int pause_at = 20, go_on_at = 140;
    // with_pierce: the test sets pierce mode itself (a replay cannot play that back).
    void plan(ScriptedGame &game, int key, bool with_pierce = true) {
        write_stage_file(catalogue_path(game.folder, 1), endless_stage());
        run_start = start_centred_stage(game);
        game.press(KEY_Z, run_start + 2);
        if (with_pierce)
            game.at(run_start + 10, [] {
                run.pierce_mode = 1;
                run.pierce_start = get_time_ms();
            });
        game.press(key, run_start + pause_at);
        game.press(KEY_SPACE, run_start + 60); // nothing moves while paused, nor leaves
        game.press(key, run_start + go_on_at);
    }
};

} // namespace

TEST(Pause, HoldsTheRunStillAndLeavesThePausedTimeOutOfThePierceTimer) {
    for (int key : {int(KEY_P), int(KEY_PAUSE)}) {
        SCOPED_TRACE(key);
        ScriptedGame game;
        PausedRun r;
        r.plan(game, key);
        std::map<int, Seen> seen; // after pass p (seen at the start of p + 1)
        game.every_pass([&](int pass) { seen[pass - 1] = look(); });
        const int s = r.run_start;
        game.run(s + 500);

        const Seen &stopped = seen[s + PausedRun::pause_at];
        EXPECT_EQ(stopped.paused, 1);
        for (int p = s + PausedRun::pause_at; p < s + PausedRun::go_on_at; ++p) {
            EXPECT_EQ(seen[p].x, stopped.x) << p;
            EXPECT_EQ(seen[p].y, stopped.y) << p;
            EXPECT_EQ(seen[p].random, stopped.random) << p;
            EXPECT_EQ(seen[p].screen, SCREEN_STAGE_RUN) << p;
        }
        // Going on: the ball moves again, and pierce mode has as long to run as when
        // the run stopped (the pass's own 1000/60 ms either side aside).
        const Seen &going = seen[s + PausedRun::go_on_at + 1];
        EXPECT_EQ(going.paused, 0);
        EXPECT_NE(going.x, stopped.x);
        EXPECT_EQ(going.pierce, 1);
        EXPECT_NEAR(double(going.pierce_left), double(stopped.pierce_left), 40.0);
        // 5000 ms of pierce: 300 passes of play, not counting the 120 paused ones.
        EXPECT_EQ(seen[s + 10 + 295 + 120].pierce, 1);
        EXPECT_EQ(seen[s + 10 + 305 + 120].pierce, 0);
        // The paused field is drawn dimmed with the words for going on.
        int words = 0;
        for (const LogEntry &e : headless_log_of(LogKind::text))
            if (e.text == paused_words) ++words;
        EXPECT_EQ(words, PausedRun::go_on_at - PausedRun::pause_at);
    }
}

// At rest the pause adds nothing to the state hash; paused, the hash tells it.
TEST(Pause, HashChangesOnlyWhilePaused) {
    reset_game_state();
    uint64_t at_rest = hash_game_state();
    pause_state.paused = 1;
    pause_state.paused_at = 1234;
    uint64_t paused = hash_game_state();
    GameStateCopy a, b;
    copy_game_state(a);
    pause_state = {};
    copy_game_state(b);
    EXPECT_EQ(hash_game_state(), at_rest);
    EXPECT_NE(paused, at_rest);
    EXPECT_EQ(first_state_difference(a, b), "run.pause.paused");
    // Every field of the quiet records is listed, so copies, hashes and differences see it.
    EXPECT_EQ(quiet_records_listed_bytes(), sizeof(PauseState) + sizeof(OptionsState));
}

TEST(Pause, ARecordedPausePlaysBackTheSame) {
    ScriptedGame game;
    PausedRun r;
    r.plan(game, KEY_P, false);
    headless_set_time_ms(4000000000u); // the clock wraps around during the pause
    const fs::path file = game.folder.dir / "pause.zrp";
    ASSERT_TRUE(replay_record(file.string().c_str()));
    game.run(r.run_start + 400);
    const uint64_t end_hash = hash_game_state();

    ReplayRun run = run_replay(file.string(), game.folder.dir);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_TRUE(run.report.same()) << describe_run(run);
    EXPECT_EQ(run.report.played_end_hash, end_hash);
}
