// A recording survives its game: killed outright it leaves a replay that plays to
// its last write, made every few seconds; ended by SIGTERM or SIGINT it ends as a
// closed window does, the whole recording written.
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

// A game idling on the title with a wandering mouse, recorded by a child process
// in the working folder (which holds no pictures, so no decoder thread is needed).
pid_t record_in_child(const fs::path &file) {
    pid_t pid = fork();
    if (pid == 0) {
        fresh_game();
        replay_set_flush_interval(50);
        if (!replay_record(file.c_str())) _exit(3);
        headless_set_script([](int pass, HeadlessInput &input) {
            input.keys[KEY_ENTER] = pass == 1;
            input.mouse_x = pass % 640;
            input.mouse_y = 300;
        });
        headless_set_pass_limit(100000000);
        _exit(game_main());
    }
    return pid;
}

// Waits until the child's recording holds more than `passes` passes.
bool recorded_passes_beyond(const fs::path &file, int passes) {
    for (int tries = 0; tries < 600; ++tries) {
        replay::ReplayFile f;
        std::string error;
        if (replay::read_replay_file(file.string(), f, error) && f.pass_count > passes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

TEST(RecordingSurvivesItsGame, KilledOutrightItLeavesAReplayThatPlaysToItsLastWrite) {
    GameFolder folder;
    fs::path file = folder.dir / "killed.zrp";
    pid_t pid = record_in_child(file);
    bool written = recorded_passes_beyond(file, 300);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(written);
    ReplayRun run = run_replay(file.string(), folder.dir);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_TRUE(run.report.same()) << describe_run(run);
    EXPECT_GT(run.report.played_passes, 300);
}

TEST(RecordingSurvivesItsGame, TermAndInterruptEndTheGameAsAClosedWindowDoes) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        GameFolder folder;
        fs::path file = folder.dir / "ended.zrp";
        pid_t pid = record_in_child(file);
        bool written = recorded_passes_beyond(file, 100);
        kill(pid, signal);
        int status = -1;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(written);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        ReplayRun run = run_replay(file.string(), folder.dir);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_TRUE(run.report.same()) << describe_run(run);
        EXPECT_GT(run.report.played_passes, 100);
    }
}
