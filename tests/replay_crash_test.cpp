// A recording survives its game: killed outright it leaves a replay that plays to
// its last write, made every few seconds, as a game told to end from outside
// there (no quit box asked, whatever the progress); ended by SIGTERM, SIGINT or
// SIGHUP the game ends at once and the whole recording is written.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/replay.h"
#include "platform/replay/replay_format.h"
#include "tests/screens_fixture.h"
#include "tools/replay/replay_run.h"

namespace fs = std::filesystem;
using namespace screens_test;

namespace {

// A save of a first start: 15 balls, stage 1 open.
std::vector<uint8_t> first_save() {
    std::vector<int32_t> words(103, 0);
    words[0] = 15;
    words[1] = 1;
    words[53] = 1;
    return words_to_bytes(words);
}

// A game recorded by a child process in the working folder (which holds no
// pictures, so no decoder thread is needed): idling on the title with a wandering
// mouse, or in a run of stage 1 with a ball fired from the stock, so that its
// progress is unsaved and closing the window would ask.
pid_t record_in_child(const GameFolder &folder, const fs::path &file, bool unsaved_progress) {
    // The replay is played in `folder`, the recording in the child's own: both
    // hold the same stage 1.
    write_stage_file(catalogue_path(folder, 1), small_stage());
    pid_t pid = fork();
    if (pid == 0) {
        ScriptedGame game;
        write_stage_file(catalogue_path(game.folder, 1), small_stage());
        replay_set_flush_interval(50);
        if (unsaved_progress) {
            write_bytes(game.folder.data() / "save.pack", first_save());
            int run_start = start_centred_stage(game);
            game.press(KEY_Z, run_start + 10);
        } else {
            game.press(KEY_ENTER, 1);
            game.every_pass([&game](int pass) { game.mouse(pass, pass % 640, 300); });
        }
        if (!replay_record(file.c_str())) _exit(3);
        _exit(game.run(100000000));
    }
    return pid;
}

// Waits until the child's recording holds more than `passes` passes.
bool recorded_passes_beyond(const fs::path &file, int passes) {
    for (int tries = 0; tries < 1200; ++tries) {
        replay::ReplayFile f;
        std::string error;
        if (replay::read_replay_file(file.string(), f, error) && f.pass_count > passes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Past the stage run's start (pass 164) and the ball fired from the stock.
constexpr int past_the_fired_ball = 300;

} // namespace

TEST(RecordingSurvivesItsGame, KilledOutrightItPlaysToItsLastWriteAsAGameEndedFromOutside) {
    for (bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved ? "unsaved progress" : "on the title");
        GameFolder folder;
        fs::path file = folder.dir / "killed.zrp";
        pid_t pid = record_in_child(folder, file, unsaved);
        bool written = recorded_passes_beyond(file, past_the_fired_ball);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(written);
        ReplayRun run = run_replay(file.string(), folder.dir);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_TRUE(run.report.cut);
        EXPECT_TRUE(run.report.same()) << describe_run(run);
        // The last recorded pass ends the game from outside, so a file that held one
        // pass more than the mark can play exactly to the mark.
        EXPECT_GE(run.report.played_passes, past_the_fired_ball);
    }
}

TEST(RecordingSurvivesItsGame, TermInterruptAndHangUpEndTheGameAtOnce) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        GameFolder folder;
        fs::path file = folder.dir / "ended.zrp";
        pid_t pid = record_in_child(folder, file, true);
        bool written = recorded_passes_beyond(file, past_the_fired_ball);
        kill(pid, signal);
        int status = -1;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(written);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        ReplayRun run = run_replay(file.string(), folder.dir);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_FALSE(run.report.cut); // ended by the game itself, its end written
        EXPECT_TRUE(run.report.same()) << describe_run(run);
        EXPECT_GT(run.report.played_passes, past_the_fired_ball);
    }
}
