// Whole passes of the real main loop, headless, in ordinary play on stage 1 with
// the game's own content (build/game beside build/bench): how many passes a second
// automated play and replays can run with the drawing skipped, and, beside it,
// with every pass drawn into the back buffer as the game does.
//
// Each benchmark iteration is one pass: the loop asks for the next iteration from
// inside the pass's input script, so start-up is outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/headless.h"
#include "shell/game.h"
#include "shell/screens.h"
#include "state/loop_state.h"

namespace {

namespace fs = std::filesystem;

fs::path game_folder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "game";
}

// Ordinary play: the stage opened as the stage select opens it, balls fired now and
// then, the paddle swept left and right with the arrows; a lost or cleared run
// goes back to stage 1.
void play_pass(int pass, HeadlessInput &in) {
    in = HeadlessInput{};
    if (pass == 1) in.keys[28] = 1; // Enter: past the opening
    if (pass >= 2 && loop.screen_state != SCREEN_STAGE_RUN) open_stage(1);
    if (pass % 40 == 0) in.keys[44] = 1;      // Z
    in.keys[(pass / 90) % 2 ? 203 : 205] = 1; // Left or Right, held
    headless_clear_log();                     // the log would grow without end
}

void play_passes(benchmark::State &state, bool skip_drawing) {
    fs::path folder = game_folder();
    if (!fs::exists(folder / "プログラム" / "protect.pack")) {
        state.SkipWithError("the game folder is not built (build/game)");
        return;
    }
    fs::path previous = fs::current_path();
    fs::current_path(folder);
    reset_game_state();
    headless_enable();
    headless_skip_drawing(skip_drawing);
    headless_set_script([&state](int pass, HeadlessInput &in) {
        if (!state.KeepRunning()) {
            in.end_program = true;
            return;
        }
        play_pass(pass, in);
    });
    game_main();
    headless_set_script(nullptr);
    headless_skip_drawing(false);
    fs::current_path(previous);
    state.counters["passes_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HeadlessPlayPasses(benchmark::State &state) {
    play_passes(state, true);
}
void BM_HeadlessDrawnPlayPasses(benchmark::State &state) {
    play_passes(state, false);
}

BENCHMARK(BM_HeadlessPlayPasses)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(BM_HeadlessDrawnPlayPasses)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
